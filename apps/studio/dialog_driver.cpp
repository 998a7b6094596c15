// The studio's dialog driver; see dialog_driver.h.
#include "apps/studio/dialog_driver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMoveEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <cmath>
#include <cstring>

namespace amb::studio {

using host::ItemKind;
using host::ItemModel;

namespace {

// Bits of an item's style as dialog templates store them; labelText() and build() test them.
constexpr uint32_t kWsDisabled = 0x08000000;
constexpr uint32_t kSsNoPrefix = 0x80;
constexpr uint32_t kSsCenter = 0x1, kSsRight = 0x2;
constexpr uint32_t kSsEtchedVert = 0x11;
constexpr int kSliderSteps = 1000;  // a float range is spread over this many steps

// How a slider's integer steps stand for the model's values.
struct SliderScale {
    double min = 0, max = 0;
    int steps = 0;  // 0: the steps are the values themselves
    // With steps, a range of 0 to 1 puts 0.25 at step 250, and fromSlider(250) gives 0.25 back.
    // The division needs max above min, which sliderScale() makes sure of whenever it sets steps.
    int toSlider(double v) const {
        if (steps == 0) return static_cast<int>(std::lround(v));
        return static_cast<int>(std::lround((v - min) / (max - min) * steps));
    }
    double fromSlider(int s) const { return steps == 0 ? s : min + (max - min) * s / steps; }
};

// Chooses between a slider that moves in the model's own whole numbers and one that spreads the
// range over fixed steps, since QSlider knows only integers.
SliderScale sliderScale(const ItemModel& i) {
    SliderScale s;
    // Without a usable range the steps are the values themselves. A missing minimum counts as 0
    // and a missing maximum as 100 above the minimum, so 10 with no upper end gives 10 to 110.
    if (!std::isfinite(i.minValue) || !std::isfinite(i.maxValue) || i.maxValue <= i.minValue) {
        s.min = std::isfinite(i.minValue) ? i.minValue : 0;
        s.max = std::isfinite(i.maxValue) ? i.maxValue : s.min + 100;
        return s;
    }
    s.min = i.minValue;
    s.max = i.maxValue;
    // A whole range such as 0 to 300 is used as it is. A float value, a fractional end or a range
    // wider than a million goes over kSliderSteps instead.
    bool whole = !i.floatValued && s.min == std::floor(s.min) && s.max == std::floor(s.max) && s.max - s.min <= 1e6;
    s.steps = whole ? 0 : kSliderSteps;
    return s;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

QString labelText(const ItemModel& i) {
    QString t = qs(i.text);
    // Qt takes a single & in a button's text as the mark of its shortcut letter. Where the style
    // turns that off, "R&D" becomes "R&&D" and shows its & as written.
    if (i.style & kSsNoPrefix) t.replace('&', "&&");
    return t;
}

// Decides three things: which widgets keep a focus policy, which item a label's shortcut leads to,
// and which active item refresh() gives the focus.
bool takesFocus(ItemKind k) {
    switch (k) {
        case ItemKind::EditField:
        case ItemKind::Slider:
        case ItemKind::Popup:
        case ItemKind::ListBox:
        case ItemKind::CheckBox:
        case ItemKind::RadioButton:
        case ItemKind::PushButton:
        case ItemKind::DefaultButton: return true;
        default: return false;
    }
}

// A group box is a button; the icon goes in a static frame.
bool isButtonClass(const std::string& name) {
    // The class can come as its ordinal or as its name, and the name counts in any case.
    return name == "#128" || QString::fromStdString(name).compare("Button", Qt::CaseInsensitive) == 0;
}

// Reads little-endian: bytes 34 12 give 0x1234. The caller must have checked that at + 1 lies
// within the data.
uint16_t u16(const std::vector<uint8_t>& d, size_t at) { return static_cast<uint16_t>(d[at] | (d[at + 1] << 8)); }

}  // namespace

// An icon a whole number of times its size, as large as fits in the frame's
// inside: small icons stay crisp.
QPixmap iconPixmap(const QImage& icon, QSize frame) {
    const QSize inside = frame - QSize(4, 4);
    // A 32-pixel icon in a frame of 70 has 66 inside and is drawn twice its size, at 64. An icon
    // larger than the frame keeps its own size, and the inner max keeps an empty image from
    // dividing by zero.
    int times = std::max(1, std::min(inside.width() / std::max(1, icon.width()), inside.height() / std::max(1, icon.height())));
    return QPixmap::fromImage(icon.scaled(icon.size() * times, Qt::KeepAspectRatio, Qt::FastTransformation));
}

// Looks for an icon group of this id first and, unless iconsOnly is set, for a bitmap next. Both
// are rebuilt in memory as the file Qt's image readers expect. A group that is found but cannot be
// read ends the search; the bitmap is not tried.
std::optional<QImage> resourcePicture(const host::res::ModuleResources& r, uint16_t id, bool iconsOnly) {
    constexpr uint16_t kIcon = 3, kBitmap = 2, kGroupIcon = 14;
    if (const host::res::Resource* g = r.find(host::res::ResId::of(kGroupIcon), host::res::ResId::of(id)); g && g->data.size() >= 6) {
        // An icon group lists its images by resource id; an .ico file holds them by offset.
        const auto& d = g->data;
        size_t count = u16(d, 4);
        // The count comes from the data itself, so the entries it promises must be there before
        // the loop reads them.
        if (d.size() < 6 + 14 * count) return std::nullopt;
        QByteArray ico(reinterpret_cast<const char*>(d.data()), 6);
        QByteArray images;
        // An entry takes 14 bytes in the resource and 16 in the file, because a 2-byte id gives
        // way to a 4-byte offset. With two images the first starts at 6 + 32 = 38; if it has 1000
        // bytes, the second starts at 1038.
        size_t offset = 6 + 16 * count;
        for (size_t k = 0; k < count; ++k) {
            size_t e = 6 + 14 * k;
            const host::res::Resource* img = r.find(host::res::ResId::of(kIcon), host::res::ResId::of(u16(d, e + 12)));
            // One missing image gives up the whole group, as the header already copied states the
            // full count.
            if (!img) return std::nullopt;
            // The first 8 bytes of an entry are the same in both forms. The size is taken from the
            // image found rather than from the entry, so size and offset agree with the bytes
            // appended.
            ico.append(reinterpret_cast<const char*>(&d[e]), 8);
            uint32_t size = static_cast<uint32_t>(img->data.size());
            uint32_t at = static_cast<uint32_t>(offset + images.size());
            ico.append(reinterpret_cast<const char*>(&size), 4);
            ico.append(reinterpret_cast<const char*>(&at), 4);
            images.append(reinterpret_cast<const char*>(img->data.data()), static_cast<qsizetype>(img->data.size()));
        }
        QImage image;
        if (image.loadFromData(ico + images, "ICO")) return image;
        return std::nullopt;
    }
    if (iconsOnly) return std::nullopt;
    // The 40 bytes cover each header field read below, the last of them ending at byte 35.
    if (const host::res::Resource* b = r.find(host::res::ResId::of(kBitmap), host::res::ResId::of(id)); b && b->data.size() >= 40) {
        // A bitmap resource is a BMP file without its 14-byte file header.
        const auto& d = b->data;
        uint32_t header = d[0] | (d[1] << 8) | (d[2] << 16) | (uint32_t(d[3]) << 24);
        uint16_t bits = u16(d, 14);
        uint32_t colours = d[32] | (d[33] << 8) | (d[34] << 16) | (uint32_t(d[35]) << 24);
        // A colour count of 0 stands for a full palette at 8 bits or fewer: 4 bits mean 16
        // colours, 8 bits mean 256.
        if (colours == 0 && bits <= 8) colours = 1u << bits;
        // The pixels follow the file header, the bitmap header and a palette of 4 bytes a colour.
        // With a 40-byte header and 256 colours that is 14 + 40 + 1024 = 1078.
        uint32_t total = static_cast<uint32_t>(14 + d.size()), bitsAt = 14 + header + 4 * colours;
        QByteArray bmp("BM");
        bmp.append(reinterpret_cast<const char*>(&total), 4);
        bmp.append(4, '\0');
        bmp.append(reinterpret_cast<const char*>(&bitsAt), 4);
        bmp.append(reinterpret_cast<const char*>(d.data()), static_cast<qsizetype>(d.size()));
        QImage image;
        if (image.loadFromData(bmp, "BMP")) return image;
    }
    return std::nullopt;
}

// Shows one model as a modal dialog and returns when it has closed. A dialog opened while another
// is up becomes the child of the innermost one, which is the last entry of open_.
void StudioDialogDriver::run(host::DialogModel& dialog) {
    try {
        QWidget* parent = open_.empty() ? parent_.data() : open_.back();
        ModelDialog dlg(*this, dialog, parent);
        open_.push_back(&dlg);
        // Declared after dlg, so it is destroyed first: the pointer leaves open_ before the dialog
        // goes, also when an exception passes through.
        struct Pop {
            std::vector<ModelDialog*>& v;
            ~Pop() { v.pop_back(); }
        } pop{open_};
        // The model may have been closed by now; exec() would then wait for an end that has
        // already come.
        if (dialog.isOpen()) {
            // The timer fires from the event loop that exec() starts, so the hook meets a dialog
            // that is already running. With dlg as its context it is dropped if the dialog goes
            // first.
            QTimer::singleShot(0, &dlg, [this, &dlg] {
                // A copy: the hook may set the next one.
                if (auto hook = opened_) hook(dlg);
            });
            dlg.exec();
        }
    } catch (...) {
        // Leave the dialog to the toolkit, which cancels one left open.
    }
}

// The order matters: the font gives the dialog units, build() turns template units into pixels
// with them, and refresh() fills the widgets build() made. Without a module or a template, tpl is
// null and the later steps allow for that.
ModelDialog::ModelDialog(StudioDialogDriver& driver, host::DialogModel& model, QWidget* parent)
    : QDialog(parent), driver_(driver), model_(model) {
    const host::res::ModuleResources* r = driver.host_.resources(model.plugin());
    const host::res::DialogTemplate* tpl = r ? r->dialog(model.resourceId()) : nullptr;
    setFont(dialogFont(tpl));
    units_ = baseUnits(font());
    setWindowTitle(qs(model.title()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    build(tpl);
    refresh();
    // Set last, so that placing the dialog during construction is not reported to the model as a
    // move by the person.
    placed_ = true;
}

// widgets_ runs parallel to the model's items, so an index in one serves for the other. An unknown
// id gives null, and the first of equal ids wins.
QWidget* ModelDialog::widgetFor(int32_t id) const {
    const auto& items = model_.items();
    for (size_t k = 0; k < items.size(); ++k)
        if (items[k].id == id) return widgets_[k];
    return nullptr;
}

// Makes one widget for each item, in the items' order, and connects it to the model. The texts and
// values come later from refresh(). The handlers keep the index k or the id and not a reference to
// the item, so they read the model as it is when they run.
void ModelDialog::build(const host::res::DialogTemplate* tpl) {
    auto& items = model_.items();
    IntRect b = model_.bounds();
    if (tpl) {
        setFixedSize(toPixels(units_, 0, 0, tpl->cx, tpl->cy).size());
    } else {
        // A template of no module (built in memory): the model's size, made at 6 x 13.
        setFixedSize(b.right - b.left, b.bottom - b.top);
    }
    move(b.left, b.top);
    std::vector<QWidget*> frames;
    // An icon group of the dialog's own id is drawn in its first plain frame:
    // the module names the frame, the picture is the host's to show.
    const host::res::ModuleResources* resources = driver_.host_.resources(model_.plugin());
    std::optional<QImage> icon;
    // The range is checked before the cast, which would otherwise turn an id of 65537 into 1.
    if (resources && model_.resourceId() > 0 && model_.resourceId() <= 0xFFFF)
        icon = resourcePicture(*resources, static_cast<uint16_t>(model_.resourceId()), true);
    bool iconShown = false;
    for (size_t k = 0; k < items.size(); ++k) {
        ItemModel& i = items[k];
        // Template items are matched by position; a dialog with more items than its template gets
        // null for the rest.
        const host::res::DialogItemTemplate* ti = tpl && k < tpl->items.size() ? &tpl->items[k] : nullptr;
        QRect rect = toPixels(units_, i.rect.left, i.rect.top, i.rect.right - i.rect.left, i.rect.bottom - i.rect.top);
        const int32_t id = i.id;
        QWidget* w = nullptr;
        switch (i.kind) {
            case ItemKind::PushButton:
            case ItemKind::DefaultButton: {
                auto* b2 = new QPushButton(this);
                // In a dialog Qt would let a focused push button take over Enter; this leaves
                // Enter to the item marked as default.
                b2->setAutoDefault(false);
                b2->setDefault(i.kind == ItemKind::DefaultButton);
                connect(b2, &QPushButton::clicked, this, [this, id] {
                    // Values still queued go to the model before the press, so that the button
                    // acts on what the fields show.
                    flush();
                    act([&] { model_.press(id); });
                });
                w = b2;
                break;
            }
            case ItemKind::CheckBox:
            case ItemKind::RadioButton: {
                QAbstractButton* c = i.kind == ItemKind::CheckBox ? static_cast<QAbstractButton*>(new QCheckBox(this))
                                                                  : new QRadioButton(this);
                // Qt would switch off the other radio buttons of the same parent by itself. Here
                // the checks follow the items' values at the next refresh().
                c->setAutoExclusive(false);
                connect(c, &QAbstractButton::clicked, this, [this, id] {
                    flush();
                    act([&] { model_.press(id); });
                });
                w = c;
                break;
            }
            case ItemKind::Frame: {
                if (!i.text.empty()) {
                    w = new QGroupBox(this);
                } else if (icon && !iconShown && !isButtonClass(i.className)) {
                    // The frame that holds the dialog's own icon (the error dialog's sign).
                    auto* l = new QLabel(this);
                    l->setFrameStyle(QFrame::Box | QFrame::Plain);
                    l->setAlignment(Qt::AlignCenter);
                    l->setPixmap(iconPixmap(*icon, rect.size()));
                    w = l;
                    iconShown = true;
                } else {
                    auto* f = new QFrame(this);
                    f->setFrameStyle(QFrame::Box | QFrame::Sunken);
                    w = f;
                }
                // A frame covers the items it surrounds, so clicks have to pass through it.
                w->setAttribute(Qt::WA_TransparentForMouseEvents);
                frames.push_back(w);
                break;
            }
            case ItemKind::EtchedLine: {
                auto* f = new QFrame(this);
                // The low five bits hold the kind of static item; any kind other than the vertical
                // one becomes a horizontal line.
                f->setFrameStyle(((i.style & 0x1F) == kSsEtchedVert ? QFrame::VLine : QFrame::HLine) | QFrame::Sunken);
                w = f;
                break;
            }
            case ItemKind::Text: {
                // Static text stands at the top of its rectangle and wraps, as the dialog manager draws it.
                auto* l = new QLabel(this);
                const uint32_t align = i.style & 0xF;
                l->setAlignment(Qt::AlignTop | (align == kSsCenter ? Qt::AlignHCenter : align == kSsRight ? Qt::AlignRight : Qt::AlignLeft));
                // The kinds 0 to 2 (left, centred, right) wrap; higher ones stay on a single line.
                l->setWordWrap(align <= kSsRight);
                w = l;
                break;
            }
            case ItemKind::Picture: {
                auto* l = new QLabel(this);
                const host::res::ModuleResources* r = driver_.host_.resources(model_.plugin());
                // The template names the picture by number. Without a template item, a number or a
                // readable resource the label stays empty.
                if (r && ti && ti->textOrdinal)
                    if (auto image = resourcePicture(*r, *ti->textOrdinal)) l->setPixmap(QPixmap::fromImage(*image));
                w = l;
                break;
            }
            case ItemKind::EditField: {
                auto* e = new QLineEdit(this);
                // The substitute font's digits are a quarter wider than MS Sans
                // Serif's: condensed, a value at the fields' five decimals
                // ("100.00000") fits its field as it does on Windows.
                QFont digits = font();
                digits.setLetterSpacing(QFont::PercentageSpacing, 84);
                e->setFont(digits);
                e->setTextMargins(0, 0, 0, 0);
                e->setStyleSheet(QStringLiteral("QLineEdit { padding: 0px 0px; }"));
                // textEdited comes from typing and not from setText(), so refresh() queues nothing
                // here. Text that is not yet a number, such as a lone "-", stays in the field and
                // is not sent.
                connect(e, &QLineEdit::textEdited, this, [this, id](const QString& t) {
                    bool ok = false;
                    t.toDouble(&ok);
                    if (ok) queue(id, t.toStdString());
                });
                // Leaving the field sends what is still queued and then shows the value as the
                // model holds it.
                connect(e, &QLineEdit::editingFinished, this, [this] {
                    flush();
                    refresh();
                });
                w = e;
                break;
            }
            case ItemKind::Slider: {
                auto* s = new QSlider(Qt::Horizontal, this);
                connect(s, &QSlider::valueChanged, this, [this, k, id](int v) {
                    // setRange() and setValue() in refresh() raise this signal too; without the
                    // check the model's own value would be rounded to a step and sent back.
                    if (refreshing_) return;
                    double value = sliderScale(model_.items()[k]).fromSlider(v);
                    queue(id, QString::number(value, 'g', 12).toStdString());
                });
                w = s;
                break;
            }
            case ItemKind::Popup: {
                auto* c = new QComboBox(this);
                // activated comes only from a person's choice, so refreshing_ need not be checked.
                // The model is given the entry's id and not its row: a second row with id 7 sends
                // "7".
                connect(c, &QComboBox::activated, this, [this, k, id](int index) {
                    const auto& entries = model_.items()[k].entries;
                    if (index < 0 || static_cast<size_t>(index) >= entries.size()) return;
                    std::string value = std::to_string(entries[static_cast<size_t>(index)].id);
                    flush();
                    act([&] { model_.setValue(id, value); });
                });
                w = c;
                break;
            }
            case ItemKind::ListBox: {
                auto* l = new QListWidget(this);
                connect(l, &QListWidget::currentRowChanged, this, [this, k, id](int row) {
                    const auto& entries = model_.items()[k].entries;
                    // currentRowChanged also fires when refresh() clears or selects rows, and the
                    // row is -1 while none is current.
                    if (refreshing_ || row < 0 || static_cast<size_t>(row) >= entries.size()) return;
                    std::string value = std::to_string(entries[static_cast<size_t>(row)].id);
                    act([&] { model_.setValue(id, value); });
                });
                w = l;
                break;
            }
            case ItemKind::Custom: {
                // A class the studio does not know: an empty frame naming it.
                auto* f = new QLabel(qs(i.className), this);
                f->setFrameStyle(QFrame::Box | QFrame::Plain);
                f->setAlignment(Qt::AlignCenter);
                w = f;
                break;
            }
        }
        // A Windows combo box's template rectangle can include the opened list, so the height is
        // cut to that of the closed box.
        if (i.kind == ItemKind::Popup) rect.setHeight(std::min(rect.height(), w->sizeHint().height()));
        w->setGeometry(rect);
        w->setEnabled(!(i.style & kWsDisabled));
        // Gives each widget a name to be found by: the item with id 5 is "item5".
        w->setObjectName(QStringLiteral("item%1").arg(id));
        if (!takesFocus(i.kind)) w->setFocusPolicy(Qt::NoFocus);
        widgets_.push_back(w);
    }
    // Frames stay behind the items they hold; a static text's & focuses the next item.
    for (QWidget* f : frames) f->lower();
    // Only items after the label are searched, and the first that takes focus becomes its buddy. A
    // label with none after it gets no buddy.
    for (size_t k = 0; k < items.size(); ++k) {
        auto* l = qobject_cast<QLabel*>(widgets_[k]);
        if (!l || items[k].kind != ItemKind::Text) continue;
        for (size_t n = k + 1; n < items.size(); ++n)
            if (takesFocus(items[n].kind)) {
                l->setBuddy(widgets_[n]);
                break;
            }
    }
}

// Copies the model into the widgets and changes nothing in the model. While refreshing_ is set,
// the slider, list and move handlers ignore the signals these changes raise.
void ModelDialog::refresh() {
    refreshing_ = true;
    auto& items = model_.items();
    for (size_t k = 0; k < items.size(); ++k) {
        const ItemModel& i = items[k];
        QWidget* w = widgets_[k];
        switch (i.kind) {
            case ItemKind::PushButton:
            case ItemKind::DefaultButton: static_cast<QPushButton*>(w)->setText(labelText(i)); break;
            case ItemKind::CheckBox:
            case ItemKind::RadioButton: {
                auto* b = static_cast<QAbstractButton*>(w);
                b->setText(labelText(i));
                b->setChecked(i.value != 0);
                break;
            }
            case ItemKind::Frame:
                if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(labelText(i));
                break;
            case ItemKind::Text: static_cast<QLabel*>(w)->setText(labelText(i)); break;
            case ItemKind::EditField: {
                auto* e = static_cast<QLineEdit*>(w);
                // The field a person is typing in keeps their text until they leave it.
                QString t = qs(host::Adm::formatValue(i));
                if (!(e->hasFocus() && e->isModified()) && e->text() != t) {
                    e->setText(t);
                    e->setCursorPosition(0);  // a number wider than its field shows its start
                }
                if (i.active && !e->hasFocus() && isVisible()) e->setFocus();
                // Selecting backwards from the end leaves the cursor at the start, so a long
                // number still shows its first digits.
                if (i.selected && !e->isModified()) e->setSelection(static_cast<int>(t.size()), -static_cast<int>(t.size()));
                break;
            }
            case ItemKind::Slider: {
                auto* s = static_cast<QSlider*>(w);
                SliderScale sc = sliderScale(i);
                if (sc.steps) {
                    s->setRange(0, sc.steps);
                    // The model's large increment is scaled to slider steps: 0.1 in a range of 0
                    // to 1 becomes 100. It is at least 1, so that paging still moves the slider.
                    s->setPageStep(std::max(1, static_cast<int>(std::lround(i.largeIncrement / (sc.max - sc.min) * sc.steps))));
                } else {
                    s->setRange(static_cast<int>(sc.min), static_cast<int>(sc.max));
                    s->setPageStep(std::max(1, static_cast<int>(i.largeIncrement)));
                }
                // A handle the person is holding is left alone, or it would jump under the
                // pointer.
                if (!s->isSliderDown()) s->setValue(sc.toSlider(i.value));
                break;
            }
            case ItemKind::Popup: {
                auto* c = static_cast<QComboBox*>(w);
                QStringList texts;
                for (const auto& e : i.entries) texts << qs(e.text);
                QStringList now;
                for (int n = 0; n < c->count(); ++n) now << c->itemText(n);
                // The entries are rebuilt only when their texts differ, so an ordinary refresh
                // leaves the box's list as it stands.
                if (now != texts) {
                    c->clear();
                    c->addItems(texts);
                }
                c->setCurrentIndex(i.activeEntry);
                break;
            }
            case ItemKind::ListBox: {
                auto* l = static_cast<QListWidget*>(w);
                if (l->count() != static_cast<int>(i.entries.size())) {
                    l->clear();
                    for (const auto& e : i.entries) l->addItem(qs(e.text));
                }
                l->setCurrentRow(i.activeEntry);
                break;
            }
            default: break;
        }
        w->setVisible(i.visible);
        // Edit fields have had their focus set above. Nothing is focused while the dialog is not
        // yet visible, as in the constructor's call.
        if (i.active && takesFocus(i.kind) && i.kind != ItemKind::EditField && isVisible() && !w->hasFocus())
            w->setFocus();
    }
    IntRect b = model_.bounds();
    if (pos() != QPoint(b.left, b.top)) move(b.left, b.top);
    refreshing_ = false;
}

// The path for changes from widgets to the model: run the action, show the result, tell the
// driver's hook, and close if the action ended the dialog. Only AdmActionError stops here; other
// exceptions go on to the caller.
void ModelDialog::act(const std::function<void()>& action) {
    if (!model_.isOpen()) return;
    try {
        action();
    } catch (const host::AdmActionError&) {
        // Not a value the item takes (a half-typed number): the widgets show the model again.
    }
    // Asked again because the action itself may have closed the model.
    if (model_.isOpen()) refresh();
    if (driver_.changed_) driver_.changed_();
    closeIfDone();
}

// Keeps the latest value for each item, in the order the items were first changed. A slider
// dragged through 10, 11 and 12 before the timer fires sends only 12.
void ModelDialog::queue(int32_t id, std::string value) {
    for (auto& p : pending_)
        if (p.first == id) {
            p.second = std::move(value);
            return;
        }
    pending_.emplace_back(id, std::move(value));
    // No timer is needed during a flush, since its loop picks up what is added.
    if (!busy_) QTimer::singleShot(0, this, [this] { flush(); });
}

void ModelDialog::flush() {
    // Setting a value can lead back here, through the hook for example. The inner call returns at
    // once and the outer loop carries on, so values are set one after another.
    if (busy_) return;
    busy_ = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    while (!pending_.empty() && model_.isOpen()) {
        // Copied and removed before the call, because the action may queue more and so move the
        // entries.
        auto [id, value] = pending_.front();
        pending_.erase(pending_.begin());
        act([&] { model_.setValue(id, value); });
    }
    // Values left over when the model has closed are dropped.
    pending_.clear();
    QApplication::restoreOverrideCursor();
    busy_ = false;
}

// Does not call QDialog::reject(): the model decides, and the dialog goes only once the model has
// closed. Without a button as item 2, the model is closed directly with that id.
void ModelDialog::reject() {
    // Esc and the close box: Cancel, as the dialog manager sends it to item 2.
    flush();
    const ItemModel* cancel = model_.item(2);
    if (cancel && (cancel->kind == ItemKind::PushButton || cancel->kind == ItemKind::DefaultButton))
        act([&] { model_.press(2); });
    else
        model_.close(2);
    closeIfDone();
}

void ModelDialog::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    // A move by the person reaches the module (its place memory reads it).
    if (placed_ && !refreshing_ && model_.isOpen()) model_.moveTo(pos().x(), pos().y());
}

// done() ends exec() with the id of the item that closed the model. A dialog that is not visible,
// either not yet shown or already ended by an earlier call, only has its result set.
void ModelDialog::closeIfDone() {
    if (!model_.isOpen() && isVisible()) done(model_.closedBy());
    else if (!model_.isOpen()) setResult(model_.closedBy());
}

}  // namespace amb::studio
