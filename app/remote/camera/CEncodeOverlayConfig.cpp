/*
 * Lets the operator arrange titles and masks over a preview picture: filling turns record places
 * into widget positions, and saving turns the moved ones back into record units. Plain values go
 * through the field table set in the constructor, while title places, masks and the title bitmap
 * are handled by hand. The widgets over the preview are made on first use by title() and mask().
 * Filling ends with notePlaces(), and the store methods compare with what it noted, so a save has
 * to follow a filling and note the places again only after comparing.
 */
#include "CEncodeOverlayConfig.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QSlider>
#include <QTextCodec>
#include <QToolButton>

#include <algorithm>
#include <cstring>

#include "COverplayOSDWidget.h"
#include "ConfigRecordSizes.h"
#include "setwerk_records.h"

namespace {

constexpr int kBitmapRoom = int(sizeof(OUTPUT_MODE_CONFIG_INFO)) - DISP_TITLE_BITMAP_BITS;

// A record place (1/8192 of the picture) as a page pixel, and back.
int toPage(int32_t value, int origin, int extent)
{
    // The product is taken in 64 bits so that a large record value cannot overflow it, and the
    // cast drops the fraction: value 4096 over 400 pixels from origin 20 gives 20 + 200 = 220.
    return origin + int(double(int64_t(extent) * value) / DISP_UNITS);
}
int32_t toRecord(int pixel, int origin, int extent)
{
    // Truncates too, so a trip there and back can lose a pixel: pixel 101 of 400 becomes 101 *
    // 8192 / 400 = 2068, which toPage() shows as pixel 100. The store methods therefore skip
    // whatever was not moved. An empty extent gives 0 instead of a division by zero.
    return extent > 0 ? int32_t(int64_t(pixel - origin) * DISP_UNITS / extent) : 0;
}

int titleOffset(int kind)
{
    return kind == kChannelTitleLabel ? DISP_CHANNEL_TITLE : DISP_TIME_TITLE;
}

const char* titleBox(int kind)
{
    return kind == kChannelTitleLabel ? "checkBoxEnableChannel" : "checkBoxEnableTime";
}

int localBytes(const QString& text)
{
    return deviceTextCodec()->fromUnicode(text).size();
}

}  // namespace

CEncodeOverlayConfig::CEncodeOverlayConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CEncodeOverlayConfig"));
    setConfigBuffer(kType, configRecordSize(kType));
    setMouseTracking(true);
    resize(678, 442);

    m_video = new QLabel(tr("Video"), this);
    m_video->setObjectName(QStringLiteral("Video"));
    m_video->setFixedSize(400, 350);
    m_video->setFrameShape(QFrame::Box);
    m_video->setAlignment(Qt::AlignCenter);

    auto* nameLabel = new QLabel(tr("Channel Name"), this);
    nameLabel->setObjectName(QStringLiteral("label"));
    auto* name = new QLineEdit(this);
    name->setObjectName(QStringLiteral("lineEditChannelName"));
    // Counts characters, so it is a first bound; onChannelNameChanged() holds the name to
    // kNameBytes in the device's encoding.
    name->setMaxLength(kNameBytes);
    name->setMinimumWidth(120);
    name->setMaximumWidth(150);
    auto check = [this](const char* objectName, const QString& text) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(QLatin1String(objectName));
        return box;
    };
    auto* channel = check("checkBoxEnableChannel", tr("Channel Display"));
    auto* time = check("checkBoxEnableTime", tr("Time Display"));
    auto* transparencyLabel = new QLabel(tr("Transparency"), this);
    transparencyLabel->setObjectName(QStringLiteral("label_4"));
    auto* transparency = new QSlider(Qt::Horizontal, this);
    transparency->setObjectName(QStringLiteral("horizontalSliderTransparency"));
    transparency->setRange(128, 255);
    transparency->setMaximumWidth(120);
    auto* transparencyValue = new QLabel(this);
    transparencyValue->setObjectName(QStringLiteral("label_5"));
    auto* masks = check("checkBoxReginMaskOverLay", tr("Regin Mask Overlay"));
    auto* add = new QToolButton(this);
    add->setObjectName(QStringLiteral("toolButtonAddReginMask"));
    add->setText(QStringLiteral("+"));
    add->setMaximumSize(20, 20);

    auto* settings = new QGridLayout;
    settings->addWidget(nameLabel, 0, 0);
    settings->addWidget(name, 0, 1, 1, 2);
    settings->addWidget(channel, 1, 0, 1, 3);
    settings->addWidget(time, 2, 0, 1, 3);
    settings->addWidget(transparencyLabel, 3, 0);
    settings->addWidget(transparency, 3, 1);
    settings->addWidget(transparencyValue, 3, 2);
    settings->addWidget(check("checkBoxRecordStatus", tr("Record Status")), 4, 0, 1, 3);
    settings->addWidget(check("checkBoxAlarmStatus", tr("Alarm Status")), 5, 0, 1, 3);
    settings->addWidget(check("checkBoxAntiShake", tr("Anti Shake")), 6, 0, 1, 3);
    settings->addWidget(masks, 7, 0, 1, 2);
    settings->addWidget(add, 7, 2);
    settings->setRowStretch(8, 1);
    auto* outer = new QHBoxLayout(this);
    // The preview and its margins stand within the function dialog's tab:
    // the form's 442 pixels of height are more than the tab holds.
    outer->setContentsMargins(20, 12, 20, 12);
    outer->addWidget(m_video, 0, Qt::AlignLeft | Qt::AlignTop);
    outer->addLayout(settings, 1);
    setMinimumSize(minimumSizeHint());

    connect(add, &QToolButton::clicked, this, &CEncodeOverlayConfig::onAddReginMask);
    connect(masks, &QCheckBox::stateChanged, this, &CEncodeOverlayConfig::onReginMaskStateChanged);
    connect(channel, &QCheckBox::stateChanged, this, &CEncodeOverlayConfig::onChannelStateChanegd);
    connect(time, &QCheckBox::stateChanged, this, &CEncodeOverlayConfig::onTimeStateChanged);
    connect(name, &QLineEdit::textChanged, this, &CEncodeOverlayConfig::onChannelNameChanged);

    // The mask overlay box is absent because no single byte stands behind it: fillForm() derives
    // it from the four mask flags and storeRegionMasks() writes them. The name takes kNameBytes +
    // 1 = 43 bytes, the last for the terminator.
    setFields({
        RecordField::check("checkBoxEnableChannel", DISP_CHANNEL_TITLE + DISP_TITLE_SHOWN),
        RecordField::check("checkBoxEnableTime", DISP_TIME_TITLE + DISP_TITLE_SHOWN),
        RecordField::text("lineEditChannelName", DISP_CHANNEL_NAME, kNameBytes + 1, TextWrite::TermKeepTail),
        RecordField::number("horizontalSliderTransparency", kTransparency),
        RecordField::check("checkBoxRecordStatus", kRecordStatus),
        RecordField::check("checkBoxAlarmStatus", kAlarmStatus),
        RecordField::check("checkBoxAntiShake", kAntiShake),
    });
}

// Activating the layout first makes the geometry current even before the page has been shown;
// otherwise titles and masks could be placed against a stale rectangle.
QRect CEncodeOverlayConfig::previewRect()
{
    if (layout())
        layout()->activate();
    return m_video->geometry();
}

COverplayOSDWidget* CEncodeOverlayConfig::title(int kind)
{
    if (!m_titles[kind]) {
        m_titles[kind] = new COverplayOSDWidget(this, kind);
        m_titles[kind]->raise();
    }
    return m_titles[kind];
}

CRegionalCoverageWidget* CEncodeOverlayConfig::mask(int k)
{
    if (!m_masks[k]) {
        // The bounds are the preview's edges at the time of creation and are not updated later.
        const QRect p = previewRect();
        m_masks[k] = new CRegionalCoverageWidget(p.left(), p.top(), p.right(), p.bottom(), this);
        m_masks[k]->hide();
        m_masks[k]->raise();
    }
    return m_masks[k];
}

void CEncodeOverlayConfig::mouseMoveEvent(QMouseEvent* event)
{
    event->ignore();
}

// Numbers are not padded with zeros. An unknown separator joins the parts with nothing, and an
// unknown date or time format leaves that part empty while the space between them stays.
QString CEncodeOverlayConfig::timeTitleText(const RecordView& g)
{
    const QString year = QString::number(g.i32(GEN_CLOCK_DATE)), month = QString::number(g.i32(GEN_CLOCK_DATE + 4));
    const QString day = QString::number(g.i32(GEN_CLOCK_DATE + 8));
    static const char* const kSeparators[] = {".", "-", "/"};
    const int32_t separator = g.i32(8748);
    const QString s = separator >= 0 && separator < 3 ? QLatin1String(kSeparators[separator]) : QString();
    QString date;
    switch (g.i32(8744)) {
    case 0: date = year + s + month + s + day; break;
    case 1: date = month + s + day + s + year; break;
    case 2: date = day + s + month + s + year; break;
    default: break;
    }
    const int32_t hour = g.i32(GEN_CLOCK_TIME), minute = g.i32(GEN_CLOCK_TIME + 4), second = g.i32(GEN_CLOCK_TIME + 8);
    QString time;
    switch (g.i32(8752)) {
    case 0: time = QStringLiteral("%1:%2:%3").arg(hour).arg(minute).arg(second); break;
    case 1:
        time = QStringLiteral("%1:%2:%3 %4")
                   .arg(hour > 12 ? hour - 12 : hour)
                   .arg(minute)
                   .arg(second)
                   .arg(hour > 12 ? QStringLiteral("PM") : QStringLiteral("AM"));
        break;
    default: break;
    }
    return date + QLatin1Char(' ') + time;
}

// Sizes and moves the label before setOsd(), which derives the drag limits from the label's size
// and notes its present place for position(). The check box decides visibility, so it must already
// hold the record's value.
void CEncodeOverlayConfig::placeTitleLabel(int kind, const RecordView& record)
{
    COverplayOSDWidget* label = title(kind);
    const QString text = kind == kChannelTitleLabel ? record.text(DISP_TITLE_TEXT, kTitleTextBytes)
                                                    : timeTitleText(record.sub(kGeneral, int(sizeof(GENERAL_CONFIG_INFO))));
    label->resize(kPixelsPerTitleByte * localBytes(text), kTitleLabelHeight);
    const QRect p = previewRect();
    const int at = titleOffset(kind);
    int x = std::max(0, toPage(record.i32(at), 0, p.width()));
    int y = std::max(0, toPage(record.i32(at + 4), 0, p.height()));
    // The upper limit is applied last and wins: a title of 64 bytes is 512 pixels wide, so in a
    // 400-pixel preview x becomes -112.
    x = std::min(x, p.width() - label->width());
    y = std::min(y, p.height() - kTitleLabelHeight);
    label->move(p.x() + x, p.y() + y);
    label->setOsd(p.x(), p.y(), p.width(), p.height(), text);
    label->setVisible(findChild<QCheckBox*>(QLatin1String(titleBox(kind)))->isChecked());
}

void CEncodeOverlayConfig::placeRegionMasks(const RecordView& record)
{
    const QRect p = previewRect();
    for (int k = 0; k < kMasks; ++k) {
        CRegionalCoverageWidget* box = mask(k);
        const int at = DISP_MASKS + DISP_MASK_BYTES * k;
        if (!record.flag(at + DISP_MASK_SHOWN)) {
            box->hide();
            continue;
        }
        const QPoint topLeft(toPage(record.i32(at), p.x(), p.width()), toPage(record.i32(at + 4), p.y(), p.height()));
        // The record holds the edge after the last pixel, while QRect counts its right and bottom
        // as inside, hence the 1 taken off: 8192 maps to 400 pixels past the origin, and the mask
        // ends on pixel 399.
        const QPoint bottomRight(toPage(record.i32(at + 8), p.x(), p.width()) - 1,
                                 toPage(record.i32(at + 12), p.y(), p.height()) - 1);
        box->setGeometry(QRect(topLeft, bottomRight));
        box->show();
    }
}

void CEncodeOverlayConfig::showChannelTitle(const QString& text)
{
    COverplayOSDWidget* label = title(kChannelTitleLabel);
    // Resized before setOsd(), whose drag limits depend on the width.
    label->resize(kPixelsPerTitleByte * localBytes(text), kTitleLabelHeight);
    const QRect p = previewRect();
    label->setOsd(p.x(), p.y(), p.width(), p.height(), text);
}

void CEncodeOverlayConfig::fillForm(const RecordView& record)
{
    placeTitleLabel(kChannelTitleLabel, record);
    placeTitleLabel(kTimeTitleLabel, record);
    // The label shows the channel's name, also when the field already held it.
    const QString name = findChild<QLineEdit*>(QStringLiteral("lineEditChannelName"))->text();
    if (title(kChannelTitleLabel)->text() != name)
        showChannelTitle(name);
    auto* slider = findChild<QSlider*>(QStringLiteral("horizontalSliderTransparency"));
    // Called directly because valueChanged is not connected during the first filling and is not
    // sent when the value stays the same.
    onSliderValueChanged(slider->value());
    bool anyMask = false;
    for (int k = 0; k < kMasks; ++k)
        anyMask = anyMask || record.flag(DISP_MASKS + DISP_MASK_BYTES * k + DISP_MASK_SHOWN);
    auto* masks = findChild<QCheckBox*>(QStringLiteral("checkBoxReginMaskOverLay"));
    // Comes before placeRegionMasks(), since unticking the box hides the masks through its signal.
    // An unchanged box sends no signal, so the add button is set by hand.
    masks->setChecked(anyMask);
    findChild<QToolButton*>(QStringLiteral("toolButtonAddReginMask"))->setEnabled(anyMask);
    placeRegionMasks(record);
    notePlaces();
    // Filling can run again, and a second connection would call the slot twice for one change.
    if (!m_sliderConnected) {
        connect(slider, &QSlider::valueChanged, this, &CEncodeOverlayConfig::onSliderValueChanged);
        m_sliderConnected = true;
    }
}

void CEncodeOverlayConfig::notePlaces()
{
    for (int kind : {kChannelTitleLabel, kTimeTitleLabel})
        m_titlePlaced[kind] = title(kind)->position();
    // isHidden() asks about the widget's own state, so a mask counts as shown even while the page
    // lies on a background tab; isVisible() would take it for hidden and upset the comparison at
    // saving.
    for (int k = 0; k < kMasks; ++k)
        m_maskPlaced[k] = m_masks[k] && !m_masks[k]->isHidden() ? m_masks[k]->geometry() : QRect();
}

void CEncodeOverlayConfig::storeTitlePosition(int kind, RecordView& record)
{
    if (!findChild<QCheckBox*>(QLatin1String(titleBox(kind)))->isChecked())
        return;
    const QPoint at = title(kind)->position();
    if (at == m_titlePlaced[kind])
        return;  // where the filling put it: the device's place stays as read
    const QRect p = previewRect();
    record.setI32(titleOffset(kind), toRecord(at.x(), p.x(), p.width()));
    record.setI32(titleOffset(kind) + 4, toRecord(at.y(), p.y(), p.height()));
}

// Compares what is shown now with what was noted, a null rectangle standing for hidden. Equal
// means untouched, shown to hidden clears the flag, and anything else writes flag and rectangle.
void CEncodeOverlayConfig::storeRegionMasks(RecordView& record)
{
    const QRect p = previewRect();
    const bool on = findChild<QCheckBox*>(QStringLiteral("checkBoxReginMaskOverLay"))->isChecked();
    for (int k = 0; k < kMasks; ++k) {
        const int at = DISP_MASKS + DISP_MASK_BYTES * k;
        CRegionalCoverageWidget* box = m_masks[k];
        if (!box && on)
            continue;  // never placed: as read
        const QRect shown = box && on && !box->isHidden() ? box->geometry() : QRect();
        if (shown == m_maskPlaced[k])
            continue;  // as the filling placed it: as read
        if (!on || box->isHidden()) {
            record.setU8(at + DISP_MASK_SHOWN, 0);  // the rectangle stays as read
            continue;
        }
        const QRect g = box->geometry();
        record.setU8(at + DISP_MASK_SHOWN, 1);
        record.setI32(at, toRecord(g.left(), p.x(), p.width()));
        record.setI32(at + 4, toRecord(g.top(), p.y(), p.height()));
        // Adds the 1 that placeRegionMasks() takes off: a mask covering pixels 20 to 119 stores
        // 120 * 8192 / 400 = 2457 as its right edge.
        record.setI32(at + 8, toRecord(g.right() + 1, p.x(), p.width()));
        record.setI32(at + 12, toRecord(g.bottom() + 1, p.y(), p.height()));
    }
}

QByteArray CEncodeOverlayConfig::packTitleBitmap(const QImage& picture, int* width, int* height)
{
    // A null picture gives an empty array and a size of 0 x 0. Fast scaling repeats pixels without
    // blending, so black stays exactly black for the test below.
    const QImage doubled = picture.isNull() ? QImage()
                                            : picture.scaled(2 * picture.width(), picture.height(), Qt::IgnoreAspectRatio,
                                                             Qt::FastTransformation)
                                                  .convertToFormat(QImage::Format_ARGB32);
    const int w = doubled.width(), h = doubled.height();
    QByteArray bits(int((int64_t(w) * h + 7) / 8), '\0');
    for (int y = 0; y < h; ++y) {
        QByteArray row(w, ' ');
        for (int x = 0; x < w; ++x) {
            if (doubled.pixel(x, y) != 0xFF000000u)
                continue;
            // Rows follow one another without padding, so a row may begin inside a byte. With w =
            // 20, the pixel at x = 3, y = 1 is bit 23: byte 2, mask 0x80 >> 7 = 0x01.
            const int64_t n = int64_t(y) * w + x;
            bits[int(n / 8)] = char(uint8_t(bits[int(n / 8)]) | (0x80 >> (n % 8)));
            row[x] = '#';
        }
        qDebug().noquote() << row;
    }
    *width = w;
    *height = h;
    return bits;
}

void CEncodeOverlayConfig::buildTitleBitmap(RecordView& record)
{
    // The label as drawn, also while it is hidden: white ground, black text.
    COverplayOSDWidget* label = title(kChannelTitleLabel);
    QImage picture;
    // An empty name makes a label of width 0; the picture then stays null and the bitmap is stored
    // as 0 x 0.
    if (label->width() > 0 && label->height() > 0) {
        // A one-bit picture: the painter draws the glyphs without anti-aliasing
        // whatever the font, so each pixel of the text is black or white.
        picture = QImage(label->size(), QImage::Format_MonoLSB);
        picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        picture.fill(0);
        // A label that was never shown may have no style applied and no layout done. Polishing
        // gives the text its font and colour, and activating the layout gives the inner label its
        // size, both needed for a true drawing.
        label->ensurePolished();
        label->label()->ensurePolished();
        label->layout()->activate();
        label->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    int width = 0, height = 0;
    m_bitmap = packTitleBitmap(picture, &width, &height);
    qDebug("Save Dlot Config");
    if (m_bitmap.size() > kBitmapRoom)
        return;  // no room in the record: the device keeps the bitmap it has
    record.setI32(DISP_TITLE_BITMAP_WIDTH, width);
    record.setI32(DISP_TITLE_BITMAP_HEIGHT, height);
    if (!m_bitmap.isEmpty() && record.contains(DISP_TITLE_BITMAP_BITS, m_bitmap.size()))
        std::memcpy(record.data() + DISP_TITLE_BITMAP_BITS, m_bitmap.constData(), size_t(m_bitmap.size()));
}

void CEncodeOverlayConfig::storeForm(RecordView& record)
{
    // The device's bitmap is its drawing of the name it holds: drawn again for another name.
    if (!showsAsFilled(findChild<QLineEdit*>(QStringLiteral("lineEditChannelName"))))
        buildTitleBitmap(record);
    // These compare with the places of the last filling or save, so notePlaces() has to come after
    // them; a second save without further moves then leaves the places alone.
    storeTitlePosition(kChannelTitleLabel, record);
    storeTitlePosition(kTimeTitleLabel, record);
    storeRegionMasks(record);
    notePlaces();  // the record holds them now
}

void CEncodeOverlayConfig::onSliderValueChanged(int value)
{
    findChild<QLabel*>(QStringLiteral("label_5"))->setText(QString::number(value));
}

void CEncodeOverlayConfig::onAddReginMask()
{
    // Takes the first hidden mask where it last was; a new one starts at the preview's top left
    // corner. With all four shown nothing happens.
    for (int k = 0; k < kMasks; ++k)
        if (mask(k)->isHidden()) {
            m_masks[k]->show();
            return;
        }
}

void CEncodeOverlayConfig::onUpdateCapturePic(QString path)
{
    // An unreadable file gives a null pixmap and clears the preview. The picture is stretched to
    // the whole label because places are fractions of the label's width and height.
    const QPixmap picture(path);
    m_video->setPixmap(picture.isNull() ? QPixmap()
                                        : picture.scaled(m_video->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void CEncodeOverlayConfig::onReginMaskStateChanged(int state)
{
    findChild<QToolButton*>(QStringLiteral("toolButtonAddReginMask"))->setEnabled(state != Qt::Unchecked);
    // Ticking the box again does not bring the masks back; the add button does, one at a time.
    if (state == Qt::Unchecked)
        for (CRegionalCoverageWidget* box : m_masks)
            if (box)
                box->hide();
}

void CEncodeOverlayConfig::onChannelStateChanegd(int state)
{
    title(kChannelTitleLabel)->setVisible(state != Qt::Unchecked);
}

void CEncodeOverlayConfig::onTimeStateChanged(int state)
{
    title(kTimeTitleLabel)->setVisible(state != Qt::Unchecked);
}

void CEncodeOverlayConfig::onChannelNameChanged(QString text)
{
    auto* name = findChild<QLineEdit*>(QStringLiteral("lineEditChannelName"));
    // Reached for typed text and for text set by code alike. A refused text is replaced by the
    // last accepted name.
    if (text.contains(QLatin1Char('\\')) || localBytes(text) > kNameBytes) {
        name->setText(m_acceptedName);
        return;
    }
    // Putting the accepted name back sends textChanged again; the nested call stops here.
    if (text == m_acceptedName)
        return;
    m_acceptedName = text;
    showChannelTitle(text);
}
