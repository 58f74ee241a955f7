/*
 * Takes a configuration page through its cycle of reading, editing and saving one record. Showing
 * a page disables it and asks the window for the record into a request buffer;
 * onConfigReadAnswered matches the answer to that buffer and copies it into the record, and the
 * onUpdateConfig that follows fills and enables the form. A save goes the other way:
 * storeIntoRecord checks and stores the form, the record is emitted, and a pending-write entry
 * waits for the answer that allows the result toast. The enabled state doubles as the loading
 * state, because disabling the widget brings up the overlay.
 */
#include "CConfigPageBase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>

#include <algorithm>
#include <cstring>

#include "CClient.h"
#include "CDeviceConfigWidget.h"
#include "ConfigRecordSizes.h"
#include "CurrentDevice.h"
#include "EntrySwitch.h"
#include "FancyMessageBox.h"
#include "GuiSettings.h"

// ---- CLoadingWidget -------------------------------------------------------------------

CLoadingWidget::CLoadingWidget(QWidget* parent)
    : QWidget(parent)
{
    // No layout manages the overlay, so resizeEvent has to keep it at the widget's size.
    m_overlay = new QWidget(this, Qt::WindowStaysOnTopHint);
    m_overlay->setObjectName(QStringLiteral("PageLoadingOverlay"));
    auto* layout = new QHBoxLayout(m_overlay);
    layout->setAlignment(Qt::AlignCenter);
    m_label = new QLabel(m_overlay);
    m_label->setObjectName(QStringLiteral("PageDisabledForwordPic"));
    m_label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_label->setFixedSize(124, 124);
    m_label->setBaseSize(124, 124);
    layout->addWidget(m_label);
    // QLabel::setMovie takes no ownership, so the unique_ptr keeps the movie alive. When the
    // picture cannot be loaded the label stays empty, but the overlay still covers the widget.
    m_movie = std::make_unique<QMovie>(skinPath() + QStringLiteral("/deviceconfig_buttons/loading_124_124.gif"));
    if (m_movie->isValid()) {
        m_label->setMovie(m_movie.get());
        m_movie->start();
    }
    m_overlay->hide();
    // Going through signals lets a derived class drop the overlay while the widget stays disabled:
    // the capability page emits hideLoading itself for that.
    connect(this, &CLoadingWidget::showLoading, m_overlay, &QWidget::show);
    connect(this, &CLoadingWidget::hideLoading, m_overlay, &QWidget::hide);
    connect(this, &CLoadingWidget::showLoading, m_movie.get(), &QMovie::start);
    connect(this, &CLoadingWidget::hideLoading, m_movie.get(), &QMovie::stop);
}

// Defined here because the unique_ptr needs the complete QMovie type, which the header only
// declares.
CLoadingWidget::~CLoadingWidget() = default;

void CLoadingWidget::resizeEvent(QResizeEvent* event)
{
    m_overlay->resize(size());
    QWidget::resizeEvent(event);
}

void CLoadingWidget::showEvent(QShowEvent* event)
{
    // Child widgets created after the overlay stack above it, as those of a derived constructor
    // do, so it is raised again at each show.
    m_overlay->raise();
    QWidget::showEvent(event);
}

void CLoadingWidget::changeEvent(QEvent* event)
{
    // Qt also sends EnabledChange when an ancestor's state changes this widget's effective state,
    // so the overlay follows that as well.
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            emit hideLoading();
        else
            emit showLoading();
    }
    QWidget::changeEvent(event);
}

// ---- CConfigPageBase ------------------------------------------------------------------

namespace {

// Watches the operator's input over the whole program and tells the page it
// reached (the nearest page among the widget's ancestors): a key that can
// change a value, a mouse press or a wheel turn on an enabled widget.
class OperatorInputWatch : public QObject {
public:
    // One filter serves all pages; a second one would only repeat the work on each event. The
    // application object owns it, and while there is none nothing is installed and the next page
    // constructed tries again.
    static void install()
    {
        static OperatorInputWatch* watch = nullptr;
        if (!watch && qApp) {
            watch = new OperatorInputWatch(qApp);
            qApp->installEventFilter(watch);
        }
    }

protected:
    // Returns false on every path, so the event still reaches its widget; the filter only
    // observes.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // These keys move the focus, close something or act as modifiers. Other keys, arrows
            // included, count as input, since an arrow can step a spin box or a combo box.
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Escape:
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Alt:
            case Qt::Key_Meta:
                return false;
            default:
                break;
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            break;
        default:
            return false;
        }
        // An application-wide filter also sees mouse events meant for disabled widgets, and those
        // change nothing.
        if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isEnabled())
            return false;
        // The walk starts at the widget itself and stops at the first page found, so a page nested
        // in another marks only the inner one.
        for (QWidget* w = static_cast<QWidget*>(watched); w; w = w->parentWidget())
            if (auto* page = qobject_cast<CConfigPageBase*>(w)) {
                page->noteOperatorInput();
                break;
            }
        return false;
    }

private:
    using QObject::QObject;
};

}  // namespace

CConfigPageBase::CConfigPageBase(QWidget* parent)
    : CLoadingWidget(parent)
{
    OperatorInputWatch::install();
}

// A loading page is disabled, and input must not count then: with m_touched set, the coming answer
// could keep the old form instead of filling it.
void CConfigPageBase::noteOperatorInput()
{
    // The capability page and read-only pages hold nothing to save.
    if (!m_readOnly && m_type != kCapabilityType && isEnabled())
        m_touched = true;
}

CConfigPageBase::~CConfigPageBase() = default;

// The size must be set before record() or a read first allocates, as both take m_size. A size that
// differs from the table's is only warned about and still used; a negative table value skips the
// comparison. Answers are later accepted only when they carry exactly m_size bytes.
void CConfigPageBase::setConfigBuffer(int type, int size)
{
    if (size <= 0 || m_record)
        return;  // the record's size is fixed once it exists
    const int table = configRecordSize(type);
    if (table >= 0 && table != size)
        qWarning("page of type %d registers %d bytes; its answers carry %d", type, size, table);
    m_type = type;
    m_size = size;
}

// The hidden buttons stay connected, so a click triggered from code still runs the same path.
// Cancel is chained straight to the returnToMainPanel signal.
void CConfigPageBase::hideOwnButtons(QAbstractButton* apply, QAbstractButton* ok, QAbstractButton* cancel)
{
    if (apply) {
        apply->hide();
        connect(apply, &QAbstractButton::clicked, this, &CConfigPageBase::onApply);
    }
    if (ok) {
        ok->hide();
        connect(ok, &QAbstractButton::clicked, this, &CConfigPageBase::onOK);
    }
    if (cancel) {
        cancel->hide();
        connect(cancel, &QAbstractButton::clicked, this, &CConfigPageBase::returnToMainPanel);
    }
}

void CConfigPageBase::onApply()
{
    onSaveConfig();
}

void CConfigPageBase::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}

// Looks the box up by object name, so the form must be built before this is called; otherwise the
// switch is neither stored nor connected.
void CConfigPageBase::bindEnableSwitch(const QString& checkBox, const QStringList& widgets, EnableRule rule,
                                       Switched switched)
{
    auto* box = findChild<QCheckBox*>(checkBox);
    if (!box) {
        qWarning("page of type %d has no check box %s", m_type, qPrintable(checkBox));
        return;
    }
    // The lambda captures its own copy, because a reference into m_switches would dangle once the
    // list grows.
    const EnableSwitch s{checkBox, widgets, rule, switched};
    m_switches.append(s);
    connect(box, &QCheckBox::stateChanged, this, [this, s](int state) { switchWidgets(s, state); });
}

// One box may have several switches with different rules; each entry registered under its name is
// run.
void CConfigPageBase::applyEnableSwitch(const QString& checkBox)
{
    auto* box = findChild<QCheckBox*>(checkBox);
    for (const EnableSwitch& s : m_switches)
        if (box && s.checkBox == checkBox)
            switchWidgets(s, box->checkState());
}

// The rules differ most for a partly checked box. With state 1, NonZero and TwoDisables enable the
// widgets, TwoElseOff disables them, and TwoOrZero returns before touching them.
void CConfigPageBase::switchWidgets(const EnableSwitch& s, int state)
{
    bool on = false;
    switch (s.rule) {
    case EnableRule::NonZero: on = state != 0; break;
    case EnableRule::TwoOrZero:
        if (state == 1)
            return;
        on = state == 2;
        break;
    case EnableRule::TwoElseOff: on = state == 2; break;
    case EnableRule::TwoDisables: on = state != 2; break;
    case EnableRule::IsChecked: {
        auto* box = findChild<QCheckBox*>(s.checkBox);
        on = box && box->isChecked();
        break;
    }
    }
    for (const QString& name : s.widgets)
        if (QWidget* w = findChild<QWidget*>(name))
            w->setEnabled(on);
}

void CConfigPageBase::setFields(const RecordFields& fields)
{
    m_fields = fields;
    limitTextEdits(this, m_fields);
}

// The order matters: prepareForm may supply the combo items a field then selects, the fields and
// the shown entry follow, and fillForm comes late enough to adjust what they set. Filling from
// code produces no key or mouse events, so it does not mark the page as touched.
void CConfigPageBase::refillForm()
{
    if (m_fillMessage)
        qDebug("%s", m_fillMessage);
    RecordView r = record();
    prepareForm(r);
    for (const RecordField& field : m_fields)
        field.fill(this, r);
    if (m_entries)
        m_entries->rebuild(r);
    fillForm(r);
    // A box filled with the state it already had emits no stateChanged, so the widgets it governs
    // are switched here explicitly.
    for (const EnableSwitch& s : m_switches) {
        auto* box = findChild<QCheckBox*>(s.checkBox);
        if (box && s.switched == Switched::OnChangeAndFill)
            switchWidgets(s, box->checkState());
    }
    // What the form shows now is what was read: the untouched state of every input.
    for (QWidget* w : findChildren<QWidget*>())
        noteFilled(w);
}

// The view points into m_record rather than at a copy, so writes through it change the record. The
// trailing () zeroes the new array, and from here on setConfigBuffer no longer changes the size.
RecordView CConfigPageBase::record()
{
    if (!m_record)
        m_record.reset(new char[size_t(m_size)]());
    return RecordView(m_record.get(), m_size);
}

// The binding is compared again at each call: a record read for channel 1 stops counting as loaded
// once channel 2 is bound, even with m_loaded still set.
bool CConfigPageBase::isRecordLoaded() const
{
    return m_loaded && isCurrentBinding(m_loadedFor.device, m_loadedFor.channel);
}

QStringList CConfigPageBase::unboundFields() const
{
    QStringList missing;
    for (const RecordField& field : m_fields)
        if (!field.widgetIn(this))
            missing.append(field.widgetName());
    return missing;
}

// Requiring an ID above 0 keeps the initial {0, 0} binding from matching when no device is bound.
bool CConfigPageBase::isCurrentBinding(long device, int channel)
{
    return g_currentDevice.deviceId > 0 && device == g_currentDevice.deviceId &&
           channel == g_currentDevice.boundChannel;
}

bool CConfigPageBase::acceptsAnswer(int type, long device, int channel) const
{
    return type == m_type && isCurrentBinding(device, channel);
}

bool CConfigPageBase::ownsRequestBuffer(const char* buffer) const
{
    return buffer && std::any_of(m_reads.begin(), m_reads.end(),
                                 [buffer](const ReadRequest& r) { return r.buffer.get() == buffer; });
}

int CConfigPageBase::pendingReads() const
{
    return int(std::count_if(m_reads.begin(), m_reads.end(), [](const ReadRequest& r) { return r.pending; }));
}

QString CConfigPageBase::typeName(int type)
{
    switch (type) {
    case 2: return tr("TCP/IP");
    case 3: return tr("DAS");
    case 4: return tr("Cloud");
    case 5: return tr("Email");
    case 7: return tr("FTP");
    case 8: return tr("DDNS");
    case 9: return tr("PPOE");
    case 10: return tr("RTSP");
    case 35: return tr("System");
    case 37: return tr("Encode");
    case 40: return tr("PTZ");
    case 41: return tr("Camera");
    case 42: return tr("Exception");
    case 43: return tr("Motion Detect");
    case 44: return tr("Blind Detect");
    case 45: return tr("Video Loss Detect");
    default: return QString();
    }
}

// Unlike an answer from the window, this takes data of another length. With m_size 100 and 40
// bytes given, the first 40 are replaced and the other 60 stay; anything beyond m_size is cut off.
// Null data copies nothing, yet the record as it stands still counts as loaded. Unsaved edits are
// dropped.
void CConfigPageBase::applyRecord(const char* data, int size)
{
    RecordView r = record();
    if (data && size > 0)
        std::memcpy(r.data(), data, size_t(std::min(size, m_size)));
    m_loaded = true;
    m_loadedFor = {g_currentDevice.deviceId, g_currentDevice.boundChannel};
    m_touched = false;
    refillForm();
    setEnabled(showsRecord());
}

// The page is connected before it asks, since getConfig reaches the window only through that
// connection. A device log page is neither disabled nor read here.
void CConfigPageBase::showEvent(QShowEvent* event)
{
    CLoadingWidget::showEvent(event);
    if (m_type != kDeviceLogType) {
        m_loaded = false;  // every show reads again; until then nothing is saved
        setEnabled(false);
    }
    // Has to follow setEnabled(false), which brings the overlay up; the capability page thus waits
    // disabled but uncovered.
    if (m_type == kCapabilityType || m_type == kDeviceLogType)
        emit hideLoading();
    connectToWindow();
    if (m_type != kDeviceLogType)
        requestRecord();
}

// connectToWindow restores the dropped connection at the next show. An answer arriving while the
// page is hidden still reaches onConfigReadAnswered, which releases its request buffer.
void CConfigPageBase::hideEvent(QHideEvent* event)
{
    CLoadingWidget::hideEvent(event);
    // A hidden page fills nothing: the notices of other pages' answers pass it
    // by, and its own answer is read again at the next show. Its requests
    // and results stay connected (a save sent by OK still shows its result).
    if (CDeviceConfigWidget* window = CDeviceConfigWidget::current())
        disconnect(window, &CDeviceConfigWidget::updateConfig, this, &CConfigPageBase::onUpdateConfig);
}

void CConfigPageBase::onBoundDeviceChanged()
{
    // The bound device is held under another ID now, or is gone: what the
    // page read or was given before is not this binding's.
    m_loaded = false;
    // With m_freshRecord cleared, a notice still to come for an earlier answer cannot fill the
    // form for the new binding.
    m_freshRecord = m_keepForm = false;
    m_touched = false;
    CDeviceConfigWidget* window = CDeviceConfigWidget::current();
    if (!isVisible() || m_type == kDeviceLogType || !window || window->boundDevice() <= 0)
        return;
    // A read already under way for the new binding will bring the record, so a second one is not
    // sent.
    const bool asked = std::any_of(m_reads.begin(), m_reads.end(), [window](const ReadRequest& r) {
        return r.pending && r.device == window->boundDevice() && r.channel == window->boundChannel();
    });
    setEnabled(false);
    if (m_type == kCapabilityType)
        emit hideLoading();  // the capability page waits without its overlay, as on a show
    if (!asked)
        requestRecord();
}

void CConfigPageBase::connectToWindow()
{
    CDeviceConfigWidget* window = CDeviceConfigWidget::current();
    if (!window)
        return;
    m_connected = true;
    // This runs at every show. Without disconnecting first, a page shown twice would send each
    // read and save twice and handle each answer twice.
    disconnect(this, &CConfigPageBase::getConfig, window, &CDeviceConfigWidget::onGetDeviceConfig);
    disconnect(this, &CConfigPageBase::saveConfig, window, &CDeviceConfigWidget::onSaveDeviceConfig);
    disconnect(window, &CDeviceConfigWidget::configReadAnswered, this, &CConfigPageBase::onConfigReadAnswered);
    disconnect(window, &CDeviceConfigWidget::configSaveAnswered, this, &CConfigPageBase::onConfigSaveAnswered);
    disconnect(window, &CDeviceConfigWidget::updateConfig, this, &CConfigPageBase::onUpdateConfig);
    disconnect(window, &CDeviceConfigWidget::notifySaveConfigResult, this, &CConfigPageBase::onNotifySavedResult);
    disconnect(window, &CDeviceConfigWidget::notifyUpdateConfigResult, this,
               &CConfigPageBase::onNotifyUpdateResult);
    disconnect(window, &CDeviceConfigWidget::boundDeviceChanged, this, &CConfigPageBase::onBoundDeviceChanged);
    connect(this, &CConfigPageBase::getConfig, window, &CDeviceConfigWidget::onGetDeviceConfig);
    connect(this, &CConfigPageBase::saveConfig, window, &CDeviceConfigWidget::onSaveDeviceConfig);
    // The window's first signal of each answer, before the signals below.
    connect(window, &CDeviceConfigWidget::configReadAnswered, this, &CConfigPageBase::onConfigReadAnswered);
    connect(window, &CDeviceConfigWidget::configSaveAnswered, this, &CConfigPageBase::onConfigSaveAnswered);
    connect(window, &CDeviceConfigWidget::updateConfig, this, &CConfigPageBase::onUpdateConfig);
    connect(window, &CDeviceConfigWidget::notifySaveConfigResult, this, &CConfigPageBase::onNotifySavedResult);
    connect(window, &CDeviceConfigWidget::notifyUpdateConfigResult, this, &CConfigPageBase::onNotifyUpdateResult);
    connect(window, &CDeviceConfigWidget::boundDeviceChanged, this, &CConfigPageBase::onBoundDeviceChanged);
}

// Reads can overlap, for instance when a page is hidden and shown before its answer came, so a
// pending buffer is never handed out again. When the vector grows the buffers keep their
// addresses, which the pending answers are matched by, but the returned ReadRequest pointer holds
// only until then.
CConfigPageBase::ReadRequest* CConfigPageBase::freeRequest()
{
    for (ReadRequest& r : m_reads)
        if (!r.pending)
            return &r;
    ReadRequest fresh;
    fresh.buffer.reset(new char[size_t(m_size)]());
    m_reads.push_back(std::move(fresh));
    return &m_reads.back();
}

void CConfigPageBase::requestRecord()
{
    CDeviceConfigWidget* window = CDeviceConfigWidget::current();
    if (!window)
        return;  // nobody to ask: the page stays under its overlay
    ReadRequest* request = freeRequest();
    // The binding is noted per request, so that the answer can be compared with what was asked
    // even after another device or channel is bound.
    request->device = window->boundDevice();
    request->channel = window->boundChannel();
    emit getConfig(m_type, request->buffer.get(), m_size);
    // The library writes into the buffer until it answers; a buffer the
    // window did not send stays free.
    request->pending = window->lastRequestSent();
}

// True means only that the request was made, not that it was answered. Until the answer is applied
// the record counts as not loaded, so an ordinary save is refused.
bool CConfigPageBase::readRecordAgain()
{
    if (!m_connected)
        return false;
    m_loaded = false;
    requestRecord();
    return true;
}

// Sorts an answer into one of three outcomes: ignored, failed (m_readFailed, which
// onNotifyUpdateResult reports) or fresh (m_freshRecord, which onUpdateConfig applies). The form
// is not touched here.
void CConfigPageBase::onConfigReadAnswered(int type, long device, int channel, const char* data, int size,
                                           int result)
{
    auto it = std::find_if(m_reads.begin(), m_reads.end(),
                           [data](const ReadRequest& r) { return r.pending && r.buffer.get() == data; });
    if (it == m_reads.end()) {
        // A failure without a record names no buffer: it is this page's
        // when the page waits for that type from that device.
        if (!data && result <= 0 && isLoading() && acceptsAnswer(type, device, channel)) {
            m_freshRecord = false;
            m_readFailed = true;
        }
        return;  // an answer to another page's buffer
    }
    // Released before the binding is checked, so a late answer frees its buffer too. If channel 1
    // was asked and channel 2 is bound by now, this is all that happens.
    it->pending = false;
    // A late answer for an earlier binding changes nothing of the current one's.
    if (device != it->device || channel != it->channel || !acceptsAnswer(type, device, channel))
        return;
    m_freshRecord = m_readFailed = false;
    // The size must match exactly; a shorter record would leave old bytes behind its end.
    if (result <= 0 || size != m_size) {
        m_readFailed = true;
        return;
    }
    // Changes not saved stay with the record they were made on.
    m_keepForm = keepsChangesFor(device, channel);
    // When edits are kept, the record keeps the earlier read too, so the form and the bytes
    // beneath it still belong together.
    if (!m_keepForm) {
        RecordView r = record();
        std::memcpy(r.data(), data, size_t(m_size));
    }
    m_freshRecord = true;
    m_freshFor = {device, channel};
}

// Relies on m_loadedFor and not on m_loaded, because each show clears m_loaded while the binding
// the edits were made on stays known.
bool CConfigPageBase::keepsChangesFor(long device, int channel) const
{
    return m_touched && m_loadedFor.device > 0 && m_loadedFor.device == device && m_loadedFor.channel == channel;
}

void CConfigPageBase::onUpdateConfig(int type, long device, int channel)
{
    // Only the notice of the answer that filled the record applies it.
    if (type != m_type || !m_freshRecord || m_freshFor.device != device || m_freshFor.channel != channel) {
        // The refill uses the page's own record, not the answer just announced, and is skipped
        // when it would wipe out unsaved input.
        if (m_refillOnEveryNotice && !m_touched)
            refillForm();
        return;
    }
    // Cleared at once, so one answer is applied once; a repeated notice takes the branch above.
    m_freshRecord = false;
    m_loaded = true;
    m_loadedFor = {device, channel};
    // m_touched stays set on this path, so a further read for the same binding keeps the edits as
    // well.
    if (m_keepForm) {
        m_keepForm = false;
        setEnabled(showsRecord());
        showFancyMessage(tr("The changes on this page are not saved yet; they are kept (Cancel discards them)."));
        return;
    }
    m_touched = false;
    refillForm();
    setEnabled(showsRecord());
}

// Checks the record before the form: without a successful read for the current binding, the bytes
// that no field covers would be unknown. Only a page with m_savedWithoutRead goes on, starting
// from zeros.
void CConfigPageBase::onSaveConfig()
{
    if (m_readOnly)
        return;
    if (!isRecordLoaded()) {
        if (!m_savedWithoutRead) {
            showFancyMessage(tr("The settings of this page were not read from the device; nothing was saved."));
            return;
        }
        // Nothing another read left in the record goes with the save.
        RecordView r = record();
        std::memset(r.data(), 0, size_t(r.size()));
    }
    RecordView r = record();
    // A refused form leaves m_touched set, so the operator's input stays protected from the next
    // read.
    if (!storeIntoRecord())
        return;
    emit saveConfig(m_type, r.data(), m_size);
    noteWriteSent(m_type);
    m_touched = false;
}

// Call this right after the emit, while lastRequestSent still speaks of this request. A write that
// was not sent gets no entry, since an entry without an answer could claim the answer to a later
// write.
void CConfigPageBase::noteWriteSent(int type)
{
    CDeviceConfigWidget* window = CDeviceConfigWidget::current();
    if (window && window->lastRequestSent())
        m_pendingWrites.append({type, window->boundDevice(), window->boundChannel()});
}

bool CConfigPageBase::storeIntoRecord()
{
    // All three checks come before anything is stored, and the first refusal is the one shown, so
    // a refused form leaves the record as it was.
    QString refusal = fieldsRefusal(this, m_fields);
    if (refusal.isEmpty() && m_entries)
        refusal = m_entries->shownRefusal();
    if (refusal.isEmpty())
        refusal = formRefusal();
    if (!refusal.isEmpty()) {
        showFancyMessage(refusal);
        return false;
    }
    RecordView r = record();
    for (const RecordField& field : m_fields)
        field.store(this, r);
    if (m_entries)
        m_entries->storeShown(r);
    // By now the fields and the shown entry are already in the record; a false here stops
    // storeForm and the sending but does not take them back.
    if (!formAccepted(r))
        return false;
    storeForm(r);
    // The record now holds what the form shows: that is the untouched state from here on.
    for (QWidget* w : findChildren<QWidget*>())
        noteFilled(w);
    return true;
}

void CConfigPageBase::onConfigSaveAnswered(int type, long device, int channel, int)
{
    // Reset first, so that an earlier answer nobody took cannot be mistaken for this one.
    m_answeredWrite.type = -1;
    for (int i = 0; i < m_pendingWrites.size(); ++i) {
        const PendingWrite& w = m_pendingWrites[i];
        if (w.type == type && w.device == device && w.channel == channel) {
            // Copied before the removal, because w refers into the vector. Just the oldest match
            // is removed: two saves for the same device and channel need two answers.
            m_answeredWrite = w;
            m_pendingWrites.remove(i);
            return;
        }
    }
}

// Clearing only the type makes a second call for the same answer return false, while device and
// channel can still be read out below.
bool CConfigPageBase::takeWriteAnswer(int type, long* device, int* channel)
{
    if (m_answeredWrite.type != type)
        return false;
    m_answeredWrite.type = -1;
    if (device)
        *device = m_answeredWrite.device;
    if (channel)
        *channel = m_answeredWrite.channel;
    return true;
}

void CConfigPageBase::toast(const QString& action, int result) const
{
    showFancyMessage(typeName(m_type) + QLatin1Char(' ') + action + QLatin1Char(' ') + CClient::errorText(result));
}

void CConfigPageBase::onNotifyUpdateResult(int type, int result)
{
    if (type != m_type || !m_readFailed)
        return;
    m_readFailed = false;
    // Enabling the page takes the overlay away after a failed read. m_loaded is still false, so
    // the operator sees the form but an ordinary save is refused.
    setEnabled(true);
    toast(tr("Get Config"), result);
}

void CConfigPageBase::onNotifySavedResult(int type, int result)
{
    // The type is compared first, so a notice for another type does not use up this page's write
    // answer.
    if (type != m_type || !takeWriteAnswer(type))
        return;
    // A network save answered with a time-out: the device took its new address.
    const int shown = type == 2 && result == -4 ? 1 : result;
    // For type 2 a result of -4 is shown with the text for 1; for other types -4 keeps its own
    // error text.
    toast(tr("Save Config"), shown);
}
