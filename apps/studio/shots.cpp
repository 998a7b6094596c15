/*
 * Works the studio without a person and saves PNG pictures of the window, the filters' dialogs and
 * the about boxes. Dialogs are modal, so runFilter and about return only once their dialog has
 * closed. The pictures are therefore taken in the driver's opened hook, which must end by closing
 * the dialog or the run would wait for a person. The hook is replaced before each of these calls.
 */
#include "apps/studio/shots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>

#include "apps/studio/main_window.h"
#include "host/core/core.h"

namespace amb::studio {

namespace {
// The result is added to the count as 0 or 1, so a picture that couldn't be saved isn't counted.
bool grab(QWidget& w, const QString& path) { return w.grab().save(path); }
}  // namespace

int writeShots(MainWindow& window, const QString& dir) {
    QDir().mkpath(dir);
    int count = 0;
    window.show();
    QApplication::processEvents();
    window.selectAll(true);
    count += grab(window, dir + "/main.png");
    StudioDialogDriver& driver = window.driver();
    for (host::FilterEntry& f : window.host().filters()) {
        QString module = QString::fromStdString(f.moduleName);
        // The main dialog, then each dialog its push buttons open (other than
        // OK, Cancel and Reset), each cancelled after its picture.
        driver.setOpenedHook([&](ModelDialog& d) {
            if (d.model().depth() == 0) {
                count += grab(d, dir + "/" + module + "-dialog.png");
                for (const auto& i : d.model().items()) {
                    if (i.kind != host::ItemKind::PushButton || i.id <= 2 || !i.visible) continue;
                    QString label = QString::fromStdString(i.text).remove('&').remove('.').trimmed();
                    if (label.compare("Reset", Qt::CaseInsensitive) == 0 || label.isEmpty()) continue;
                    auto* b = qobject_cast<QPushButton*>(d.widgetFor(i.id));
                    if (!b) continue;
                    driver.setOpenedHook([&, label](ModelDialog& nested) {
                        if (nested.model().depth() == 0) return;
                        // "Fill/Stroke" names a file, not a folder: fill-stroke.
                        QString file = label.toLower();
                        file.replace(QRegularExpression("[^a-z0-9]+"), "-");
                        count += grab(nested, dir + "/" + module + "-dialog-" + file + ".png");
                        nested.reject();
                    });
                    b->click();
                    // A nested dialog has come and gone inside click(). If the button ended the
                    // main dialog instead, nothing is left to reject.
                    if (!d.model().isOpen()) return;
                }
            }
            d.reject();
        });
        window.runFilter(f);
        driver.setOpenedHook([&](ModelDialog& d) {
            count += grab(d, dir + "/" + module + "-about.png");
            d.reject();
        });
        window.host().about(f.moduleName);
    }
    // The hooks refer to count and other locals of this function, so none may stay with the driver
    // after the return.
    driver.setOpenedHook(nullptr);
    return count;
}

}  // namespace amb::studio
