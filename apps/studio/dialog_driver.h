// The studio's dialog driver: each DialogModel a module opens becomes a real
// modal QDialog, run in a nested event loop. Every template item becomes the
// widget of its kind at its template rectangle; a person's change goes to the
// model as setValue or press (so the module's notify procs run), then every
// widget is refreshed from the model and the canvas repainted.
#pragma once

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/studio/dialog_units.h"
#include "host/adm/adm.h"
#include "host/host.h"

namespace amb::studio {

class ModelDialog;

class StudioDialogDriver : public host::DialogDriver {
public:
    explicit StudioDialogDriver(host::Host& host) : host_(host) {}
    void run(host::DialogModel& dialog) override;

    // The window dialogs open over (the main window); nested ones open over their parent.
    void setParentWindow(QWidget* w) { parent_ = w; }
    // Called after each change a person made, once the module's notify procs ran.
    void setChangedHook(std::function<void()> hook) { changed_ = std::move(hook); }
    // Called once each dialog stands on the screen (shots, tests).
    void setOpenedHook(std::function<void(ModelDialog&)> hook) { opened_ = std::move(hook); }
    // The dialogs open now, outermost first.
    const std::vector<ModelDialog*>& openDialogs() const { return open_; }

private:
    friend class ModelDialog;
    host::Host& host_;
    QPointer<QWidget> parent_;
    std::function<void()> changed_;
    std::function<void(ModelDialog&)> opened_;
    std::vector<ModelDialog*> open_;
};

class ModelDialog : public QDialog {
public:
    ModelDialog(StudioDialogDriver& driver, host::DialogModel& model, QWidget* parent);

    host::DialogModel& model() { return model_; }
    const BaseUnits& units() const { return units_; }
    // The widget of the index-th template item.
    QWidget* widget(size_t index) const { return widgets_[index]; }
    // The widget of the first item with that id, or null.
    QWidget* widgetFor(int32_t id) const;
    // Updates every widget from the model (values, texts, visibility, focus, entries).
    void refresh();
    // Runs the changes that are waiting (typed text, slider drags).
    void flush();
    bool busy() const { return busy_; }
    // Esc and the close box: Cancel, as the dialog manager sends it to item 2.
    void reject() override;

protected:
    void moveEvent(QMoveEvent* e) override;

private:
    void build(const host::res::DialogTemplate* tpl);
    // A person's action on the model, then the refresh and the canvas.
    void act(const std::function<void()>& action);
    // Changes while a preview runs: only the latest per item is run next.
    void queue(int32_t id, std::string value);
    void closeIfDone();

    StudioDialogDriver& driver_;
    host::DialogModel& model_;
    BaseUnits units_;
    std::vector<QWidget*> widgets_;
    std::vector<std::pair<int32_t, std::string>> pending_;
    bool busy_ = false;
    bool refreshing_ = false;
    bool placed_ = false;
};

// A picture item's image from the module's own resources: an icon group or
// (unless `iconsOnly`) a bitmap.
std::optional<QImage> resourcePicture(const host::res::ModuleResources& resources, uint16_t id, bool iconsOnly = false);

}  // namespace amb::studio
