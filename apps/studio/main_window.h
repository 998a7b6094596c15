// The studio's main window: the File, Edit, View, Filter and Help menus, the
// canvas and the layers panel, over one host with its loaded modules.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "apps/studio/canvas.h"
#include "apps/studio/dialog_driver.h"
#include "host/host.h"
#include "host/svg/svg_io.h"

class QMenu;
class QAction;
class QTreeWidget;

namespace amb::studio {

class MainWindow : public QMainWindow {
public:
    // Loads the modules of `pluginDir` (reports kept for Help > Plug-ins).
    explicit MainWindow(const std::string& pluginDir);
    ~MainWindow() override;

    host::Host& host() { return host_; }
    Canvas& canvas() { return *canvas_; }
    StudioDialogDriver& driver() { return driver_; }
    const std::vector<host::LoadReport>& reports() const { return reports_; }
    // The file as read (what the writer keeps of it).
    const host::svg::SvgSource* source() const { return source_.get(); }

    // Opens a file; a file that cannot be read shows the reader's error and
    // keeps the drawing. False when it was not opened.
    bool open(const QString& path);
    bool save();
    bool saveAs(const QString& path);
    void revert();
    bool modified() const { return modified_; }

    // The filter's menu item, and the menu actions tests and shots use.
    QAction* filterAction(const host::FilterEntry& f) const;
    QAction* repeatAction() const { return repeat_; }
    QAction* reshowAction() const { return reshow_; }
    QAction* undoAction() const { return undo_; }
    QAction* redoAction() const { return redo_; }
    QMenu* filterMenu() const { return filterMenu_; }
    QTreeWidget* layersPanel() const { return layers_; }

    // One use of a filter through its dialog; the result ('STOP' on Cancel).
    ErrorCode runFilter(host::FilterEntry& f);
    ErrorCode repeatLast();
    void selectAll(bool on);
    void undo();
    void redo();
    void showPlugins();
    void showReadWarnings();

protected:
    void closeEvent(QCloseEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    void buildMenus();
    void updateMenus();
    void updateTitle();
    void rebuildLayers();
    void documentChanged();
    bool maybeSave();
    void addRecent(const QString& path);
    void fillRecent();
    void afterStep(size_t depthBefore, const std::string& title);

    host::Host host_;
    std::vector<host::LoadReport> reports_;
    StudioDialogDriver driver_;
    host::svg::SvgSourcePtr source_;
    Canvas* canvas_ = nullptr;
    QTreeWidget* layers_ = nullptr;
    QString path_;
    bool modified_ = false;
    // The title of each step of the host's undo and redo, oldest first.
    std::vector<std::string> undoTitles_, redoTitles_;
    host::FilterEntry* last_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QMenu* filterMenu_ = nullptr;
    QAction* repeat_ = nullptr;
    QAction* reshow_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* warnings_ = nullptr;
    QStringList readWarnings_;  // of the file last opened, as the reader keeps them
    QAction* redo_ = nullptr;
    std::vector<std::pair<QAction*, host::FilterEntry*>> filterActions_;
};

// A menu title without its "...": "Swellix..." gives "Swellix".
QString bareTitle(const std::string& title);

}  // namespace amb::studio
