// The studio's main window; see main_window.h.
#include "apps/studio/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTreeWidget>
#include <filesystem>
#include <map>

#include "host/core/core.h"

namespace amb::studio {

using host::FilterEntry;

namespace {
constexpr int kMaxRecent = 8;
// These numbers follow the order of the header labels set in the constructor. Column 0 holds the
// layer's name and, under Qt::UserRole, its handle.
constexpr int kVisibleColumn = 1, kLockColumn = 2;
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Trailing full stops and the single ellipsis character are cut first, then the outer spaces. The
// result goes into texts such as "Undo %1", so a menu title's dots don't end up in the middle of
// another item.
QString bareTitle(const std::string& title) {
    QString t = qs(title);
    while (t.endsWith('.') || t.endsWith(QChar(0x2026))) t.chop(1);
    return t.trimmed();
}

// host_ is declared before driver_, so the driver receives a reference to a finished object. The
// modules are loaded before buildMenus runs, because that builds the filter items once from
// host_.filters() and isn't called again.
MainWindow::MainWindow(const std::string& pluginDir) : driver_(host_) {
    host_.makeCurrent();
    if (std::filesystem::is_directory(pluginDir)) reports_ = host_.loadPluginFolder(pluginDir);
    else reports_.push_back({pluginDir, false, "the plug-in folder does not exist"});
    host_.setDriver(&driver_);
    driver_.setParentWindow(this);
    // Each change in a dialog may have previewed: the canvas follows while the dialog is open.
    driver_.setChangedHook([this] { canvas_->documentChanged(); canvas_->viewport()->repaint(); });
    if (QScreen* s = QGuiApplication::primaryScreen()) host_.adm().setScreenSize(s->size().width(), s->size().height());

    // The changed hook above reads canvas_ when it is called, not when it is set, so it may be
    // installed before the canvas exists.
    canvas_ = new Canvas(host_.core(), this);
    canvas_->setSelectionHook([this] { updateMenus(); });
    setCentralWidget(canvas_);
    auto* dock = new QDockWidget(tr("Layers"), this);
    dock->setObjectName("layersDock");
    layers_ = new QTreeWidget(dock);
    layers_->setColumnCount(3);
    layers_->setHeaderLabels({tr("Layer"), tr("Visible"), tr("Locked")});
    layers_->setRootIsDecorated(false);
    // The name takes what the two check columns leave: "Background" whole, no scroll bar.
    layers_->header()->setStretchLastSection(false);
    layers_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layers_->header()->setSectionResizeMode(kVisibleColumn, QHeaderView::ResizeToContents);
    layers_->header()->setSectionResizeMode(kLockColumn, QHeaderView::ResizeToContents);
    // itemChanged also fires for a change that isn't a check mark, so the mark is compared with
    // the layer's own state and nothing happens when they agree. The row carries a handle, not a
    // pointer: a row whose layer can't be found is ignored.
    connect(layers_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int column) {
        host::Document& doc = host_.core().document();
        host::Layer* l = doc.layer(it->data(0, Qt::UserRole).toUInt());
        if (!l) return;
        bool on = it->checkState(column) == Qt::Checked;
        if (column == kVisibleColumn && on != l->visible()) doc.setLayerVisible(l, on);
        else if (column == kLockColumn && on != l->locked()) doc.setLayerLocked(l, on);
        else return;
        host_.core().keepHistory();
        documentChanged();
    });
    dock->setWidget(layers_);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    setAcceptDrops(true);
    // The menus must exist before the first documentChanged below, since updateMenus uses the
    // repeat, undo and redo actions without testing them for null.
    buildMenus();
    statusBar();  // from the start, so that a message never resizes the canvas
    // An empty page until a file is opened.
    auto doc = std::make_unique<host::Document>();
    doc->setPageSize(612, 792);
    doc->addLayer("Layer 1");
    host_.core().setDocument(std::move(doc));
    documentChanged();
    resize(1100, 760);
    updateTitle();
}

MainWindow::~MainWindow() {
    // Members are destroyed in reverse order, so driver_ goes before host_. Taking the driver away
    // first leaves the host no pointer to a destroyed object.
    host_.setDriver(nullptr);
}

// Builds the menu bar once. What varies later is handled in two ways: the recent files are listed
// anew each time their submenu opens, and the filter, undo and redo items are brought up to date
// by updateMenus.
void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Open..."), QKeySequence::Open, this, [this] {
        if (!maybeSave()) return;
        QString p = QFileDialog::getOpenFileName(this, tr("Open"), QString(), tr("SVG files (*.svg);;All files (*)"));
        if (!p.isEmpty()) open(p);
    });
    recentMenu_ = file->addMenu(tr("Open &Recent"));
    connect(recentMenu_, &QMenu::aboutToShow, this, [this] { fillRecent(); });
    file->addAction(tr("&Save"), QKeySequence::Save, this, [this] { save(); });
    file->addAction(tr("Save &As..."), QKeySequence::SaveAs, this, [this] {
        QString p = QFileDialog::getSaveFileName(this, tr("Save As"), path_, tr("SVG files (*.svg)"));
        if (!p.isEmpty()) saveAs(p);
    });
    file->addAction(tr("Re&vert"), this, [this] { revert(); });
    warnings_ = file->addAction(tr("Reading &Warnings..."), this, [this] { showReadWarnings(); });
    // Stays disabled until open reads a file with warnings. showReadWarnings dereferences source_,
    // which is null while the window holds the starting page.
    warnings_->setEnabled(false);
    file->addSeparator();
    // Goes through close() rather than quitting the application directly, so closeEvent can still
    // ask about unsaved changes.
    file->addAction(tr("&Quit"), QKeySequence::Quit, this, [this] { close(); });

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    undo_ = edit->addAction(tr("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), this, [this] { undo(); });
    redo_ = edit->addAction(tr("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this, [this] { redo(); });
    edit->addSeparator();
    edit->addAction(tr("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A), this, [this] { selectAll(true); });
    edit->addAction(tr("&Deselect"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), this, [this] { selectAll(false); });

    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->addAction(tr("Zoom &In"), QKeySequence(Qt::CTRL | Qt::Key_Plus), this, [this] { canvas_->zoomIn(); });
    view->addAction(tr("Zoom &Out"), QKeySequence(Qt::CTRL | Qt::Key_Minus), this, [this] { canvas_->zoomOut(); });
    view->addAction(tr("&Fit Page"), QKeySequence(Qt::CTRL | Qt::Key_0), this, [this] { canvas_->fitPage(); });
    view->addAction(tr("&100 %"), QKeySequence(Qt::CTRL | Qt::Key_1), this, [this] { canvas_->setZoom(1.0); });

    filterMenu_ = menuBar()->addMenu(tr("Filte&r"));
    repeat_ = filterMenu_->addAction(tr("Repeat"), QKeySequence(Qt::CTRL | Qt::Key_F), this, [this] { repeatLast(); });
    reshow_ = filterMenu_->addAction(tr("Re-Show"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), this, [this] {
        if (last_) runFilter(*last_);
    });
    filterMenu_->addSeparator();
    // Submenus by category, in the order the modules registered.
    std::map<std::string, QMenu*> categories;
    for (FilterEntry& f : host_.filters()) {
        // A category seen for the first time gets a null pointer from the map, which is what makes
        // the next line add its submenu. The map serves for lookup only; the order on screen is
        // that of the addMenu calls.
        QMenu*& m = categories[f.category];
        if (!m) m = filterMenu_->addMenu(qs(f.category));
        // f is a reference, so the lambda and filterActions_ both hold the address of the host's
        // own entry, not of a loop variable. The host's filter list must therefore keep its
        // entries in place for as long as the menus live.
        QAction* a = m->addAction(qs(f.title), this, [this, &f] { runFilter(f); });
        filterActions_.emplace_back(a, &f);
    }
    connect(filterMenu_, &QMenu::aboutToShow, this, [this] { updateMenus(); });

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    QMenu* about = help->addMenu(tr("About Ambrel Pack 2"));
    for (const auto& m : host_.modules()) {
        if (!m.loaded) continue;
        // A module that has a filter is listed under that filter's title, the last one if it has
        // several; a module without one keeps its own name. The action calls the host with the
        // module's name in both cases, not with the text shown.
        QString text = qs(m.name);
        for (const FilterEntry& f : host_.filters())
            if (f.plugin == m.plugin) text = bareTitle(f.title);
        std::string name = m.name;
        about->addAction(text, this, [this, name] { host_.about(name); });
    }
    help->addAction(tr("&Plug-ins..."), this, [this] { showPlugins(); });
    updateMenus();
}

// Entries are matched by address, so the argument must be an element of host_.filters(). A copy of
// an entry gives null.
QAction* MainWindow::filterAction(const FilterEntry& f) const {
    for (const auto& [a, e] : filterActions_)
        if (e == &f) return a;
    return nullptr;
}

// Asks the host afresh which filters can run, then matches the titles to its history. If the host
// has 3 steps to undo and there are 5 titles, the 2 oldest titles go, so the last title still
// belongs to the newest step.
void MainWindow::updateMenus() {
    for (auto& [a, f] : filterActions_) a->setEnabled(host_.filterEnabled(*f));
    QString t = last_ ? bareTitle(last_->title) : QString();
    repeat_->setText(last_ ? tr("Repeat %1").arg(t) : tr("Repeat"));
    reshow_->setText(last_ ? tr("Re-Show %1").arg(t) : tr("Re-Show"));
    repeat_->setEnabled(last_ && host_.filterEnabled(*last_));
    reshow_->setEnabled(last_ && host_.filterEnabled(*last_));
    // The titles follow the host's history, which a new document drops.
    host::Core& core = host_.core();
    while (undoTitles_.size() > core.undoDepth()) undoTitles_.erase(undoTitles_.begin());
    if (!core.canRedo()) redoTitles_.clear();
    undo_->setEnabled(core.canUndo());
    redo_->setEnabled(core.canRedo());
    // The host may have a step for which no title was recorded. The item is then enabled but reads
    // plain "Undo" or "Redo".
    undo_->setText(core.canUndo() && !undoTitles_.empty() ? tr("Undo %1").arg(qs(undoTitles_.back())) : tr("Undo"));
    redo_->setText(core.canRedo() && !redoTitles_.empty() ? tr("Redo %1").arg(qs(redoTitles_.back())) : tr("Redo"));
}

void MainWindow::updateTitle() {
    QString name = path_.isEmpty() ? tr("Untitled") : QFileInfo(path_).fileName();
    setWindowTitle(QStringLiteral("%1%2 - Ambrel Studio").arg(name, modified_ ? "*" : ""));
}

// Brings the canvas, the layer rows, the menus and the window title into line with the host's
// document; steps, undo, redo, layer marks and newly opened files all end here. The canvas gets a
// bare pointer to the source, which source_ goes on owning and which is null for the starting
// page.
void MainWindow::documentChanged() {
    canvas_->setSource(source_.get());
    canvas_->documentChanged();
    rebuildLayers();
    updateMenus();
    updateTitle();
}

void MainWindow::rebuildLayers() {
    // Filling in the rows emits itemChanged for texts and check marks. Without the blocker the
    // handler for a person's clicks would run on half-built rows.
    QSignalBlocker block(layers_);
    layers_->clear();
    const auto layers = host_.core().document().layers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {  // top layer first, as panels list them
        auto* row = new QTreeWidgetItem(layers_);
        row->setText(0, qs((*it)->title()));
        row->setData(0, Qt::UserRole, static_cast<uint>((*it)->handle()));
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(kVisibleColumn, (*it)->visible() ? Qt::Checked : Qt::Unchecked);
        row->setCheckState(kLockColumn, (*it)->locked() ? Qt::Checked : Qt::Unchecked);
    }
}

namespace {
QString warningsText(size_t n) {
    return n == 1 ? MainWindow::tr("1 warning") : MainWindow::tr("%1 warnings").arg(n);
}
}  // namespace

// Replaces the drawing without asking about unsaved changes, so callers settle that first, with
// maybeSave or, in revert, with its own question. The file is read into a separate document; when
// the reader throws, the current drawing, path and history are still untouched.
bool MainWindow::open(const QString& path) {
    auto doc = std::make_unique<host::Document>();
    host::svg::SvgSourcePtr source;
    try {
        source = host::svg::readSvgFile(path.toStdString(), *doc);
    } catch (const std::exception& e) {
        QMessageBox::warning(this, tr("Cannot open the file"), QString::fromUtf8(e.what()));
        return false;
    }
    host_.core().setDocument(std::move(doc));
    source_ = std::move(source);
    // What the reader passed over, as `ambrel` prints it on stderr: told in
    // the status bar, listed by File > Reading Warnings.
    readWarnings_.clear();
    for (const std::string& w : host::svg::readWarnings(*source_)) readWarnings_ << QString::fromStdString(w);
    // The count can be larger than the list of kept texts, so the menu item and the status message
    // go by the count.
    const size_t warned = host::svg::warningCount(*source_);
    warnings_->setEnabled(warned > 0);
    if (warned)
        statusBar()->showMessage(tr("%1 read with %2 (File > Reading Warnings lists them)")
                                     .arg(QFileInfo(path).fileName(), warningsText(warned)));
    else
        statusBar()->clearMessage();
    path_ = path;
    modified_ = false;
    undoTitles_.clear();
    redoTitles_.clear();
    addRecent(path);
    // The canvas must learn of the new document before fitPage, or the zoom would be fitted to the
    // page that was there before.
    documentChanged();
    canvas_->fitPage();
    return true;
}

void MainWindow::showReadWarnings() {
    // The texts kept may be fewer than the warnings counted: with 12 counted and 10 kept, the list
    // ends in "... and 2 more".
    const size_t total = host::svg::warningCount(*source_);
    QString text = readWarnings_.join('\n');
    if (total > static_cast<size_t>(readWarnings_.size()))
        text += '\n' + tr("... and %1 more").arg(total - static_cast<size_t>(readWarnings_.size()));
    QMessageBox box(QMessageBox::Information, tr("Reading Warnings"),
                    tr("%1 was read with %2: what they name counts as not given, the rest of the drawing is "
                       "as the file has it.")
                        .arg(QFileInfo(path_).fileName(), warningsText(total)),
                    QMessageBox::Ok, this);
    box.setDetailedText(text);
    // The first warning stands in the box itself and the whole list behind its details button.
    // value(0) gives an empty string if no text was kept.
    box.setInformativeText(readWarnings_.value(0));
    box.exec();
}

// A cancelled file dialog counts as not saved. maybeSave passes that false on, so closing the
// window or opening another file stops there.
bool MainWindow::save() {
    if (path_.isEmpty()) {
        QString p = QFileDialog::getSaveFileName(this, tr("Save As"), QString(), tr("SVG files (*.svg)"));
        return !p.isEmpty() && saveAs(p);
    }
    return saveAs(path_);
}

bool MainWindow::saveAs(const QString& path) {
    try {
        // Through a temporary file and a rename, as `ambrel apply` writes.
        host::svg::writeSvgFile(host_.core().document(), source_.get(), path.toStdString());
    } catch (const std::exception& e) {
        QMessageBox::warning(this, tr("Cannot save the file"), QString::fromUtf8(e.what()));
        return false;
    }
    // Path and modified mark change only after the write succeeded. After a failure the window
    // still names the old file and still asks before the drawing is dropped.
    path_ = path;
    modified_ = false;
    addRecent(path);
    updateTitle();
    return true;
}

void MainWindow::revert() {
    if (path_.isEmpty()) return;
    if (modified_ && QMessageBox::question(this, tr("Revert"), tr("Drop the changes made since the last save?")) !=
                         QMessageBox::Yes)
        return;
    // Reading the file again also clears the undo titles, so a revert can't be undone. If the file
    // can't be read, open leaves the changed drawing in place.
    open(path_);
}

// True means the caller may replace or drop the drawing. Choosing Save gives true only if the file
// was really written; Cancel, or Esc, which Qt maps to it, gives false.
bool MainWindow::maybeSave() {
    if (!modified_) return true;
    auto r = QMessageBox::question(this, tr("Unsaved changes"),
                                   tr("Save the changes to %1?").arg(path_.isEmpty() ? tr("Untitled") : QFileInfo(path_).fileName()),
                                   QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (r == QMessageBox::Save) return save();
    return r == QMessageBox::Discard;
}

void MainWindow::closeEvent(QCloseEvent* e) {
    if (maybeSave()) e->accept();
    else e->ignore();
}

// Takes a single local file whose name ends in .svg in upper or lower case. An event left
// unaccepted makes Qt refuse the drop, so dropEvent doesn't test the ending again.
void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
    const auto urls = e->mimeData()->urls();
    if (urls.size() == 1 && urls[0].isLocalFile() && urls[0].toLocalFile().endsWith(".svg", Qt::CaseInsensitive))
        e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) {
    const auto urls = e->mimeData()->urls();
    if (urls.size() != 1 || !maybeSave()) return;
    open(urls[0].toLocalFile());
    e->acceptProposedAction();
}

void MainWindow::addRecent(const QString& path) {
    QSettings s("Ambrel", "Ambrel Studio");
    QStringList recent = s.value("recent").toStringList();
    // The absolute path makes one file opened from different working folders a single entry.
    // Removing it before prepending moves a known file to the front; past kMaxRecent entries the
    // oldest falls off.
    QString full = QFileInfo(path).absoluteFilePath();
    recent.removeAll(full);
    recent.prepend(full);
    while (recent.size() > kMaxRecent) recent.removeLast();
    s.setValue("recent", recent);
}

void MainWindow::fillRecent() {
    recentMenu_->clear();
    const QStringList recent = QSettings("Ambrel", "Ambrel Studio").value("recent").toStringList();
    for (const QString& p : recent)
        recentMenu_->addAction(p, this, [this, p] {
            if (maybeSave()) open(p);
        });
    if (recent.isEmpty()) recentMenu_->addAction(tr("(none)"))->setEnabled(false);
}

// Tells by the undo depth whether a run changed anything: from 3 to 4, the title is recorded, the
// redo titles go and the document counts as modified. At an unchanged depth, as after a cancelled
// dialog, only the display is refreshed.
void MainWindow::afterStep(size_t depthBefore, const std::string& title) {
    // A run that changed the document is one step of the host's undo.
    if (host_.core().undoDepth() > depthBefore) {
        undoTitles_.push_back(title);
        redoTitles_.clear();
        modified_ = true;
    }
    documentChanged();
}

ErrorCode MainWindow::runFilter(FilterEntry& f) {
    // The depth has to be taken before the run, as afterStep compares against it. A cancelled or
    // failed run leaves last_ alone, so Repeat keeps naming the previous filter. last_ is set
    // before afterStep, whose menu update shows it.
    size_t depth = host_.core().undoDepth();
    ErrorCode r = host_.runFilter(f);
    if (r == kNoErr) last_ = &f;
    afterStep(depth, bareTitle(f.title).toStdString());
    return r;
}

ErrorCode MainWindow::repeatLast() {
    if (!last_) return host::kNothingToRepeatErr;
    size_t depth = host_.core().undoDepth();
    ErrorCode r = host_.repeatLastFilter();
    afterStep(depth, bareTitle(last_->title).toStdString());
    return r;
}

void MainWindow::selectAll(bool on) {
    host::Document& doc = host_.core().document();
    doc.forEachArt([&](host::Art& a) {
        host::Layer* l = a.layer();
        // With `on` false this is false for all art, so locked and hidden objects are deselected
        // too. With `on` true, art that can't be edited is deselected if it was selected, and
        // setSelected is called only where the state differs.
        bool want = on && l && l->editable() && !a.locked() && !a.hidden();
        if (a.selected() != want) doc.setSelected(&a, want);
        return true;
    });
    host_.core().keepHistory();
    canvas_->viewport()->update();
    updateMenus();
}

void MainWindow::undo() {
    if (!host_.core().undo()) return;
    // The title moves across with its step, so a following redo can name it. The list may be empty
    // although the host had a step to undo. An undo counts as a modification, since the saved file
    // may hold the step just taken back.
    if (!undoTitles_.empty()) {
        redoTitles_.push_back(undoTitles_.back());
        undoTitles_.pop_back();
    }
    modified_ = true;
    documentChanged();
}

void MainWindow::redo() {
    if (!host_.core().redo()) return;
    // The mirror of undo: the title returns to the undo list. A new step made in between clears
    // these titles in afterStep.
    if (!redoTitles_.empty()) {
        undoTitles_.push_back(redoTitles_.back());
        redoTitles_.pop_back();
    }
    modified_ = true;
    documentChanged();
}

void MainWindow::showPlugins() {
    QString text;
    // One line for each report, with the reason where a module was skipped. A missing plug-in
    // folder appears here as well, because the constructor records it as a report of its own.
    for (const auto& r : reports_)
        text += QStringLiteral("%1: %2\n").arg(QFileInfo(qs(r.file)).fileName(), r.loaded ? tr("loaded") : tr("skipped, ") + qs(r.reason));
    if (reports_.empty()) text = tr("No modules in the plug-in folder.");
    QMessageBox box(QMessageBox::Information, tr("Plug-ins"), text.trimmed(), QMessageBox::Ok, this);
    box.setObjectName("pluginsBox");
    box.exec();
}

}  // namespace amb::studio
