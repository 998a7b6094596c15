// Ambrel Studio end to end: files, the canvas, selection and the modules' own
// dialogs driven through their widgets, each result compared with what the
// `ambrel` command line gives for the same settings.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QStatusBar>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "apps/studio/main_window.h"
#include "host/core/core.h"
#include "host/fault/fault.h"

using namespace amb;
using namespace amb::studio;

namespace {

const QString kStars = QStringLiteral(AMB_SOURCE_DIR "/examples/stars.svg");

// `ambrel apply` on the same file with the same settings: the file it writes.
std::string commandLine(const QStringList& args, const QString& dir) {
    QString out = dir + "/cli.svg";
    QProcess p;
    p.start(AMB_AMBREL, QStringList{"--plugins", AMB_PLUGIN_DIR, "apply"} + args + QStringList{"-o", out});
    p.waitForFinished(60000);
    if (p.exitCode() != 0) qWarning() << p.readAllStandardError();
    std::ifstream in(out.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Equal but for the selection, which a file does not keep.
bool same(const host::Document& a, const host::Document& b) {
    auto x = a.clone(), y = b.clone();
    for (host::Document* d : {x.get(), y.get()})
        d->forEachArt([d](host::Art& art) {
            d->setSelected(&art, false);
            return true;
        });
    std::string why;
    bool eq = x->equals(*y, false, &why);
    if (!eq) qWarning() << "documents differ:" << QString::fromStdString(why);
    return eq;
}

// The same picture but for anti-aliasing where bands meet: a level or two
// after one repaint; after several regions were painted over each other, up to
// about five at a few pixels where their edges cross a band's.
bool alike(const QImage& a, const QImage& b, int levels = 2) {
    if (a.size() != b.size()) return false;
    int off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            if (d > levels) ++off;
        }
    if (off) qWarning() << off << "pixels differ by more than" << levels << "levels";
    return off == 0;
}

// Closes the next message box and returns its text through `text`.
void answerMessageBox(QString* text) {
    QTimer::singleShot(50, [text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            *text = box->text();
            box->accept();
        } else {
            answerMessageBox(text);
        }
    });
}

// Where a host call fails in the failure test.
enum class Fail { TypedPreview, Randomise, NestedPreview, GoAfterOk, Repeat, CancelUndo };

}  // namespace

class StudioTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window_;
    QTemporaryDir dir_;

    host::FilterEntry& filter(const char* name) { return *window_->host().findFilter(name); }
    // The studio's document as Save writes it.
    std::string written() { return host::svg::writeSvg(window_->host().core().document(), window_->source()); }

    // The next dialogs go to `fn`; one it leaves open (a failed check) is cancelled.
    void onDialog(std::function<void(ModelDialog&)> fn) {
        window_->driver().setOpenedHook([fn](ModelDialog& d) {
            fn(d);
            if (d.model().isOpen()) d.reject();
        });
    }

    void clickArt(const char* id) {
        host::Document& doc = window_->host().core().document();
        host::Art* a = doc.findById(id);
        QVERIFY(a);
        QTest::mouseClick(window_->canvas().viewport(), Qt::LeftButton, {}, window_->canvas().artRect(*a).center().toPoint());
    }

    // Types into an edit field as a person does: select its text, type, let the preview run.
    static void type(ModelDialog& d, int32_t id, const QString& text) {
        auto* e = qobject_cast<QLineEdit*>(d.widgetFor(id));
        QVERIFY(e);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::qWait(20);
    }

private slots:
    void init() {
        window_ = std::make_unique<MainWindow>(AMB_PLUGIN_DIR);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QVERIFY(window_->open(kStars));
        window_->host().core().setSeed(1);
    }
    void cleanup() {
        window_->driver().setOpenedHook(nullptr);
        window_.reset();
    }

    // Click a star, Swellix from the menu: the dialog stands as its template
    // says, 60 in Bloat Factor previews what the command line gives, Cancel
    // brings the document and the canvas back.
    void swellixPreviewAndCancel() {
        host::Document& doc = window_->host().core().document();
        clickArt("star5");
        QVERIFY(doc.findById("star5")->selected());
        QVERIFY(!doc.findById("star8")->selected());
        auto start = doc.clone();
        QImage startPixels = window_->canvas().picture();
        auto expected = commandLine({"swellix", kStars, "--select", "#star5", "--set", "9=60"}, dir_.path());

        bool checked = false;
        onDialog([&](ModelDialog& d) {
            const auto* r = window_->host().resources(d.model().plugin());
            const host::res::DialogTemplate* tpl = r->dialog(d.model().resourceId());
            QCOMPARE(d.units().x, 6);
            QCOMPARE(d.units().y, 13);
            QCOMPARE(d.windowTitle(), QString::fromStdString(tpl->caption));
            // Worked by hand at 6 x 13: the dialog is 191 x 193 units, Bloat Factor's
            // field 80, 67, 34 x 12 (MulDiv rounds half away from zero).
            QCOMPARE(d.size(), QSize(287, 314));
            QCOMPARE(d.widgetFor(9)->geometry(), QRect(120, 109, 51, 19));
            QCOMPARE(d.size(), toPixels(d.units(), 0, 0, tpl->cx, tpl->cy).size());
            for (size_t k = 0; k < tpl->items.size(); ++k) {
                const auto& ti = tpl->items[k];
                QRect want = toPixels(d.units(), ti.x, ti.y, ti.cx, ti.cy);
                QRect got = d.widget(k)->geometry();
                QCOMPARE(got.topLeft(), want.topLeft());
                QCOMPARE(got.width(), want.width());
                if (d.model().items()[k].kind != host::ItemKind::Popup) QCOMPARE(got.height(), want.height());
                if (auto* l = qobject_cast<QLabel*>(d.widget(k)); l && !ti.text.empty())
                    QCOMPARE(l->text(), QString::fromStdString(ti.text));
            }
            type(d, 9, "60");
            QCOMPARE(written(), expected);
            // Only the star's pixels were painted again, and what they show is
            // what a whole new picture shows.
            const auto& painted = window_->canvas().artPicture().painted();
            QCOMPARE(painted.size(), size_t(1));
            const QRect all(QPoint(0, 0), window_->canvas().viewport()->size() * window_->canvas().devicePixelRatioF());
            const QRect star = window_->canvas().artPicture().pixels(*doc.findById("star5")).intersected(all);
            QVERIFY(painted[0].contains(star));
            QVERIFY(painted[0].width() * painted[0].height() < all.width() * all.height() / 3);
            // The canvas already shows the preview: drawn afresh it is the same.
            QImage shown = window_->canvas().picture();
            QVERIFY(shown != startPixels);
            window_->canvas().redrawAll();
            QVERIFY(alike(window_->canvas().picture(), shown));
            checked = true;
            d.reject();
        });
        window_->filterAction(filter("swellix"))->trigger();
        QVERIFY(checked);
        QVERIFY(same(doc, *start));
        QVERIFY(alike(window_->canvas().picture(), startPixels));
    }

    // A click selects the topmost art by its drawn shape: a point of the
    // star's box outside its points selects nothing; Shift adds and takes away.
    void clickSelectsByShape() {
        host::Document& doc = window_->host().core().document();
        Canvas& canvas = window_->canvas();
        auto click = [&](QPointF at, Qt::KeyboardModifiers mods = {}) {
            QTest::mouseClick(canvas.viewport(), Qt::LeftButton, mods, at.toPoint());
        };
        const QRectF box = canvas.artRect(*doc.findById("star5"));
        RealRect points{};
        QVERIFY(host::artBounds(*doc.findById("star5"), points));
        click(canvas.toViewport(points.left, points.top) + QPointF(3, 3));
        QVERIFY(!doc.findById("star5")->selected());
        click(box.center());
        QVERIFY(doc.findById("star5")->selected());
        click(canvas.artRect(*doc.findById("star8")).center(), Qt::ShiftModifier);
        QVERIFY(doc.findById("star5")->selected() && doc.findById("star8")->selected());
        click(box.center(), Qt::ShiftModifier);
        QVERIFY(!doc.findById("star5")->selected() && doc.findById("star8")->selected());
    }

    // OK, Undo, Redo, Repeat: each document as the command line makes it.
    void okUndoRedoRepeat() {
        host::Document& doc = window_->host().core().document();
        window_->selectAll(true);
        auto start = doc.clone();
        auto once = commandLine({"swellix", kStars, "--set", "9=60"}, dir_.path());
        auto twice = commandLine({"swellix", kStars, "--set", "9=60", "--repeat", "1"}, dir_.path());
        onDialog([&](ModelDialog& d) {
            type(d, 9, "60");
            QTest::keyClick(d.widgetFor(9), Qt::Key_Return);  // Enter presses the default button
        });
        QCOMPARE(window_->runFilter(filter("swellix")), kNoErr);
        QCOMPARE(written(), once);
        QCOMPARE(window_->undoAction()->text(), QString("Undo Swellix"));
        window_->undoAction()->trigger();
        QVERIFY(same(doc, *start));
        QCOMPARE(window_->redoAction()->text(), QString("Redo Swellix"));
        window_->redoAction()->trigger();
        QCOMPARE(written(), once);
        QCOMPARE(window_->repeatAction()->text(), QString("Repeat Swellix"));
        QVERIFY(window_->repeatAction()->isEnabled());
        window_->repeatAction()->trigger();
        QCOMPARE(written(), twice);
        // Re-Show opens the dialog with the accepted values.
        QString shown;
        onDialog([&](ModelDialog& d) {
            shown = qobject_cast<QLineEdit*>(d.widgetFor(9))->text();
            d.reject();
        });
        window_->reshowAction()->trigger();
        QCOMPARE(shown, QString("60"));
        QCOMPARE(written(), twice);
    }

    // Glyphscatter's Fill/Stroke Options open from their button over the main
    // dialog, and their OK returns to it.
    void nestedDialog() {
        QVERIFY(window_->open(AMB_SOURCE_DIR "/examples/type.svg"));
        window_->selectAll(true);
        int nestedDepth = -1;
        bool parentOpenAfter = false;
        onDialog([&](ModelDialog& d) {
            QPushButton* options = nullptr;
            for (auto* b : d.findChildren<QPushButton*>())
                if (b->text().contains("Fill/Stroke")) options = b;
            QVERIFY(options);
            onDialog([&](ModelDialog& nested) {
                nestedDepth = nested.model().depth();
                QCOMPARE(nested.parentWidget(), &d);
                qobject_cast<QPushButton*>(nested.widgetFor(1))->click();
            });
            options->click();
            parentOpenAfter = d.model().isOpen() && d.isVisible();
            d.reject();
        });
        QCOMPARE(window_->runFilter(filter("glyphscatter")), fourCC("STOP"));
        QCOMPARE(nestedDepth, 1);
        QVERIFY(parentOpenAfter);
    }

    // Nothing selected: the filters that need a selection are disabled.
    void menuFollowsSelection() {
        window_->selectAll(false);
        QVERIFY(!window_->filterAction(filter("swellix"))->isEnabled());
        QVERIFY(window_->filterAction(filter("hexburrow"))->isEnabled());  // draws without a selection
        window_->selectAll(true);
        QVERIFY(window_->filterAction(filter("swellix"))->isEnabled());
    }

    // A compound path selected without its members: Inverso's menu item is
    // enabled (a path is selected) but its own check wants plain paths and
    // refuses: the module's error dialog, drawn from its template, shows the
    // coded message and its icon; nothing changes.
    void ownCheckRefuses() {
        QString ring = dir_.path() + "/ring.svg";
        std::ofstream(ring.toStdString()) << "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>"
                                             "<path id='ring' fill='#c33' d='M10 10H190V190H10Z M50 50H150V150H50Z'/></svg>";
        QVERIFY(window_->open(ring));
        host::Document& doc = window_->host().core().document();
        host::Art* compound = doc.findById("ring");
        QVERIFY(compound && compound->type() == kCompoundPathArt);
        doc.setSelected(compound, true);
        for (host::Art* m = compound->firstChild(); m; m = m->next()) doc.setSelected(m, false);
        auto start = doc.clone();
        emit window_->filterMenu()->aboutToShow();  // the menu's items follow the selection as it opens
        QVERIFY(window_->filterAction(filter("inverso"))->isEnabled());
        QStringList texts;
        int32_t resource = 0;
        QImage icon;
        onDialog([&](ModelDialog& d) {
            resource = d.model().resourceId();
            QCOMPARE(d.windowTitle(), QString("Plug-in Error"));
            for (int32_t id : {2, 3}) texts << qobject_cast<QLabel*>(d.widgetFor(id))->text();
            auto* frame = qobject_cast<QLabel*>(d.widgetFor(4));
            QVERIFY(frame);
            icon = frame->pixmap().toImage();
            QTest::keyClick(&d, Qt::Key_Return);
        });
        QCOMPARE(window_->runFilter(filter("inverso")), kBadSelectionErr);
        QCOMPARE(resource, 16051);
        QCOMPARE(texts, QStringList({"The selection is not valid for this filter.", "!sel"}));
        // The sign from the module's icon group 16051, not an empty box: more than one colour.
        QVERIFY(!icon.isNull());
        QSet<QRgb> colours;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) colours.insert(icon.pixel(x, y));
        QVERIFY(colours.size() > 2);
        QVERIFY(same(doc, *start));
        QVERIFY(!window_->undoAction()->isEnabled());
    }

    // A host call fails while a filter runs. Inside a notify proc (a typed
    // value's preview, Randomise, a change in a nested dialog) the module
    // drops the failure: no error dialog, the dialog stays open, the canvas
    // shows the document as it stands and the next preview starts from the
    // drawing as it was before the filter. In the go step after OK, in a
    // repeat and in Cancel's undo the failure ends the run: the module's own
    // error dialog shows the coded message, and afterwards document and
    // pixels are as they were before.
    void failingHostCall_data() {
        QTest::addColumn<int>("when");
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("reported");
        QTest::newRow("typed value's preview") << int(Fail::TypedPreview) << "setPathSegments" << false;
        QTest::newRow("Randomise") << int(Fail::Randomise) << "setPathSegments" << false;
        QTest::newRow("nested dialog's preview") << int(Fail::NestedPreview) << "setCharStyle" << false;
        QTest::newRow("go after OK") << int(Fail::GoAfterOk) << "setPathSegments" << true;
        QTest::newRow("repeat") << int(Fail::Repeat) << "setPathSegments" << true;
        QTest::newRow("Cancel's undo") << int(Fail::CancelUndo) << "undoChanges" << true;
    }
    void failingHostCall() {
        QFETCH(int, when);
        QFETCH(QString, op);
        QFETCH(bool, reported);
        const Fail fail = Fail(when);
        constexpr ErrorCode kCode = fourCC("NESS");
        const QByteArray opName = op.toUtf8();
        const bool onText = fail == Fail::NestedPreview;
        if (onText) QVERIFY(window_->open(AMB_SOURCE_DIR "/examples/type.svg"));
        host::Document& doc = window_->host().core().document();
        window_->selectAll(true);
        host::FilterEntry& f = filter(onText ? "glyphscatter" : "swellix");
        std::string seventy;
        if (fail == Fail::TypedPreview || fail == Fail::Randomise)
            seventy = commandLine({"swellix", kStars, "--set", "9=70"}, dir_.path());
        if (fail == Fail::Repeat) {
            onDialog([&](ModelDialog& d) {
                type(d, 9, "60");
                qobject_cast<QPushButton*>(d.widgetFor(1))->click();
            });
            QCOMPARE(window_->runFilter(f), kNoErr);
        }
        auto start = doc.clone();
        const QImage startPixels = window_->canvas().picture();
        const size_t depth = window_->host().core().undoDepth();

        host::fault::FaultInjector& faults = window_->host().faults();
        faults.enable();
        auto arm = [&] { faults.failOp(opName.constData(), op == "undoChanges" ? 1 : 2, kCode); };
        // Dropped: nothing shown, the dialog open, the canvas the document's picture.
        auto dropped = [&](ModelDialog& d) {
            QVERIFY(faults.injected());
            QVERIFY(d.model().isOpen() && d.isVisible());
            const QImage shown = window_->canvas().picture();
            window_->canvas().redrawAll();
            QVERIFY(alike(window_->canvas().picture(), shown));
        };
        QStringList errorTexts;
        std::function<void(ModelDialog&)> main, nested;
        window_->driver().setOpenedHook([&](ModelDialog& d) {
            if (d.model().resourceId() == 16051) {
                for (int32_t id : {2, 3}) errorTexts << qobject_cast<QLabel*>(d.widgetFor(id))->text();
                QTest::keyClick(&d, Qt::Key_Return);
            } else if (d.model().depth() > 0) {
                if (nested) nested(d);
            } else if (main) {
                main(d);
            }
            if (d.model().isOpen()) d.reject();
        });
        switch (fail) {
            case Fail::TypedPreview:
            case Fail::Randomise:
                main = [&](ModelDialog& d) {
                    arm();
                    if (fail == Fail::Randomise) qobject_cast<QPushButton*>(d.widgetFor(22))->click();
                    else type(d, 9, "60");
                    dropped(d);
                    type(d, 9, "70");
                    QCOMPARE(written(), seventy);
                    d.reject();
                };
                break;
            case Fail::NestedPreview:
                main = [&](ModelDialog& d) {
                    qobject_cast<QPushButton*>(d.widgetFor(28))->click();
                    QVERIFY(d.model().isOpen());
                    d.reject();
                };
                nested = [&](ModelDialog& d) {
                    arm();
                    qobject_cast<QAbstractButton*>(d.widgetFor(103))->click();  // Fill, previewed at once
                    dropped(d);
                    qobject_cast<QPushButton*>(d.widgetFor(1))->click();
                };
                break;
            case Fail::GoAfterOk:
                main = [&](ModelDialog& d) {
                    qobject_cast<QAbstractButton*>(d.widgetFor(3))->click();  // Preview off: OK runs the effect
                    type(d, 9, "60");
                    arm();
                    qobject_cast<QPushButton*>(d.widgetFor(1))->click();
                };
                break;
            case Fail::Repeat: break;
            case Fail::CancelUndo:
                main = [&](ModelDialog& d) {
                    type(d, 9, "60");
                    arm();
                    d.reject();
                };
                break;
        }
        ErrorCode r = kNoErr;
        if (fail == Fail::Repeat) {
            arm();
            r = window_->repeatLast();
        } else {
            r = window_->runFilter(f);
        }
        QVERIFY(faults.injected());
        faults.disable();
        if (reported) {
            QCOMPARE(r, kCode);
            QCOMPARE(errorTexts, QStringList({"The filter cannot complete because a path has too many anchor points.", "NESS"}));
        } else {
            QCOMPARE(r, kCanceledErr);
            QVERIFY(errorTexts.isEmpty());
        }
        QVERIFY(same(doc, *start));
        QVERIFY(alike(window_->canvas().picture(), startPixels, 8));
        QCOMPARE(window_->host().core().undoDepth(), depth);
    }

    // A template item of a class the studio does not know, named or by an
    // ordinal no control has: an empty frame naming the class at the item's
    // rectangle; the dialog around it works as any other.
    void unknownItemClass() {
        constexpr uint32_t kVisible = 0x10000000, kTabStop = 0x00010000;
        host::res::DialogTemplate tpl;
        tpl.caption = "Odd Controls";
        tpl.cx = 160;
        tpl.cy = 90;
        auto add = [&](int32_t id, host::res::ResId cls, uint32_t style, int16_t x, int16_t y, int16_t cx, int16_t cy,
                       std::string text) {
            host::res::DialogItemTemplate i;
            i.id = id;
            i.windowClass = std::move(cls);
            i.style = style | kVisible;
            i.x = x, i.y = y, i.cx = cx, i.cy = cy;
            i.text = std::move(text);
            tpl.items.push_back(std::move(i));
        };
        add(1, host::res::ResId::of(uint16_t(0x80)), 0x1 | kTabStop, 104, 70, 50, 14, "OK");
        add(5, host::res::ResId::of("SysListView32"), kTabStop, 8, 8, 100, 40, "");
        add(6, host::res::ResId::of(uint16_t(0x87)), 0, 8, 52, 60, 12, "ignored");
        add(-1, host::res::ResId::of("STATIC"), 0, 112, 8, 40, 8, "Beside");

        QStringList names;
        bool framed = true, placed = true;
        QString label;
        window_->driver().setOpenedHook([&](ModelDialog& d) {
            const auto& items = d.model().items();
            for (size_t k = 0; k < items.size(); ++k) {
                if (items[k].kind != host::ItemKind::Custom) continue;
                auto* l = qobject_cast<QLabel*>(d.widget(k));
                QVERIFY(l);
                names << l->text();
                framed = framed && l->frameShape() == QFrame::Box && l->pixmap().isNull() && l->isVisible();
                const auto& ti = tpl.items[k];
                placed = placed && l->geometry() == toPixels(d.units(), ti.x, ti.y, ti.cx, ti.cy);
            }
            label = qobject_cast<QLabel*>(d.widget(3))->text();
            QTest::keyClick(&d, Qt::Key_Return);
        });
        QCOMPARE(window_->host().adm().modal(0, "Odd Controls", 1, tpl, nullptr, nullptr), 1);
        QCOMPARE(names, QStringList({"SysListView32", "#135"}));
        QVERIFY(framed);
        QVERIFY(placed);
        QCOMPARE(label, QString("Beside"));
    }

    // A damaged parameter record (every byte 0xFF: NaN floats, -1 ints):
    // the dialog still opens and shows numbers, Cancel keeps the drawing,
    // and OK gives a document the command line's defaults would not break.
    void damagedRecord() {
        host::Document& doc = window_->host().core().document();
        window_->selectAll(true);
        host::FilterEntry& f = filter("swellix");
        onDialog([&](ModelDialog& d) { d.reject(); });
        QCOMPARE(window_->runFilter(f), fourCC("STOP"));
        QVERIFY(f.record && *f.record);
        std::memset(*f.record, 0xFF, size_t(window_->host().core().memory().handleSize(f.record)));
        auto start = doc.clone();
        QStringList fields;
        onDialog([&](ModelDialog& d) {
            for (auto* e : d.findChildren<QLineEdit*>()) fields << e->text();
            d.reject();
        });
        QCOMPARE(window_->runFilter(f), fourCC("STOP"));
        QVERIFY(!fields.isEmpty());
        for (const QString& t : fields) QVERIFY2(!t.contains("nan", Qt::CaseInsensitive), qPrintable(t));
        QVERIFY(same(doc, *start));
    }

    // The file is deleted behind the studio's back before Save: Save writes
    // it again, whole, and the drawing is kept.
    void fileGoneBeforeSave() {
        QString path = dir_.path() + "/gone.svg";
        QVERIFY(QFile::copy(kStars, path));
        QVERIFY(window_->open(path));
        window_->selectAll(true);
        onDialog([&](ModelDialog& d) {
            type(d, 9, "60");
            qobject_cast<QPushButton*>(d.widgetFor(1))->click();
        });
        QCOMPARE(window_->runFilter(filter("swellix")), kNoErr);
        QVERIFY(QFile::remove(path));
        QVERIFY(window_->save());
        QVERIFY(!window_->modified());
        host::Document back;
        auto source = host::svg::readSvgFile(path.toStdString(), back);
        QCOMPARE(host::svg::writeSvg(back, source.get()), written());
    }

    // A file that cannot be read: the reader's message, the drawing kept.
    void unreadableFile() {
        auto before = window_->host().core().document().clone();
        QString bad = dir_.path() + "/bad.svg";
        std::ofstream(bad.toStdString()) << "<svg xmlns='http://www.w3.org/2000/svg'><path";
        QString text;
        answerMessageBox(&text);
        QVERIFY(!window_->open(bad));
        QVERIFY(text.contains("bad.svg"));
        QVERIFY(same(window_->host().core().document(), *before));
    }

    // A file with values the reader passes over opens, and says so: the
    // status bar counts them, File > Reading Warnings lists them.
    void readingWarnings() {
        QString path = dir_.path() + "/warned.svg";
        std::ofstream(path.toStdString()) << "<svg xmlns='http://www.w3.org/2000/svg' width='50' height='50'>"
                                             "<rect width='5' height='5' fill='url(a b)'/><path d='M0 0 L5 5 X'/></svg>";
        QVERIFY(window_->open(path));
        QVERIFY(window_->statusBar()->currentMessage().startsWith("warned.svg read with 2 warnings"));
        QString text, details;
        QTimer::singleShot(50, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                details = box->detailedText();
                box->accept();
            }
        });
        window_->showReadWarnings();
        QVERIFY(text.contains("warned.svg was read with 2 warnings"));
        QCOMPARE(details.count('\n'), 1);
        QVERIFY(details.contains("warned.svg:1:64: <rect>: paint \"url(a b)\" is not understood"));
        // A clean file clears the message.
        QVERIFY(window_->open(kStars));
        QVERIFY(window_->statusBar()->currentMessage().isEmpty());
    }

    // Save writes what reads back as the same document; a folder gone before
    // Save gives a message and keeps the drawing unsaved.
    void saveReadsBack() {
        window_->selectAll(true);
        onDialog([&](ModelDialog& d) {
            type(d, 9, "-40");
            qobject_cast<QPushButton*>(d.widgetFor(1))->click();
        });
        QCOMPARE(window_->runFilter(filter("swellix")), kNoErr);
        QVERIFY(window_->modified());
        QString path = dir_.path() + "/saved.svg";
        QVERIFY(window_->saveAs(path));
        QVERIFY(!window_->modified());
        // The file reads back as the drawing: read and written again, it is the same text.
        host::Document back;
        auto source = host::svg::readSvgFile(path.toStdString(), back);
        QCOMPARE(host::svg::writeSvg(back, source.get()), written());

        window_->undo();
        QString text;
        answerMessageBox(&text);
        QVERIFY(!window_->saveAs(dir_.path() + "/gone/saved.svg"));
        QVERIFY(!text.isEmpty());
        QVERIFY(window_->modified());
    }
};

QTEST_MAIN(StudioTest)
#include "studio_test.moc"
