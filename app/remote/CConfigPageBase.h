#pragma once
// CConfigPageBase: the base of every remote-configuration page. A page edits
// one device-configuration record (its type id and size); it asks for the
// record each time it is shown, waits under CLoadingWidget's overlay, fills
// its form from the record, stores the form into it for a save, and the base
// shows a failed read and every save result as a toast.
//
// A page is its field table, its form and its few special steps:
//   - the constructor builds the form (object names as the form tables give
//     them), calls setConfigBuffer(type, size) and declares its fields with
//     setFields({RecordField::..., ...}) (and setEntrySwitch for a record
//     of like entries shown one at a time);
//   - fillForm() / storeForm() hold the steps the fields cannot say; they run
//     after the fields are filled from / stored into the record;
//   - acceptsAnswer() narrows or widens the answer filter where a page must.
//
// Rules the base keeps for every page:
//   - Each read goes into a request buffer of the page's own; the answer is
//     copied into the record on the GUI thread only when it is the answer to
//     that buffer, for the binding it was asked for, with a result above 0
//     and the page's size. The library never writes the record the form uses.
//   - A page saves only a record it read successfully for the current binding
//     (g_currentDevice), and says so when it has none; a save result is taken
//     only by the page that sent a save for that device and channel.
//   - A read again (each show) does not overwrite a form the operator changed
//     and has not saved: the form keeps its changes and the page says so.
//   - A hidden page takes no notices: only a shown page fills its form.
//   - The record (and the request buffers) are allocated when the page first
//     needs them, at the record's own size.

#include <QVector>
#include <QWidget>

#include <memory>
#include <vector>

#include "RecordField.h"
#include "RecordView.h"

class EntrySwitch;
class QAbstractButton;
class QLabel;
class QMovie;

// The loading overlay: an animated picture over the whole widget, shown
// whenever the widget is disabled.
class CLoadingWidget : public QWidget {
    Q_OBJECT
public:
    explicit CLoadingWidget(QWidget* parent = nullptr);
    ~CLoadingWidget() override;

    QWidget* loadingOverlay() const { return m_overlay; }
    QMovie* loadingMovie() const { return m_movie.get(); }

signals:
    void showLoading();
    void hideLoading();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* m_overlay = nullptr;
    QLabel* m_label = nullptr;
    std::unique_ptr<QMovie> m_movie;
};

class CConfigPageBase : public CLoadingWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultBufferSize = 1536000;
    static constexpr int kCapabilityType = 0;
    static constexpr int kDeviceLogType = 63;

    explicit CConfigPageBase(QWidget* parent = nullptr);
    ~CConfigPageBase() override;

    // Registers the page's type id and record size; once, in the constructor.
    void setConfigBuffer(int type, int size);
    int configType() const { return m_type; }
    int configSize() const { return m_size; }
    // A read-only page shows its record and never sends it back: its save does nothing.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    // A page that fills its form again from its own record on every notice
    // the window passes on, whatever its type; only the answer for its own
    // type enables it.
    void setRefillOnEveryNotice(bool on) { m_refillOnEveryNotice = on; }
    // A page whose save is not built from its read (the factory-default
    // restore) saves also without a successful read, over a zeroed record.
    void setSavedWithoutRead(bool on) { m_savedWithoutRead = on; }

    // True when the operator typed, clicked or turned the wheel in the form
    // since it was last filled from a read or saved.
    bool hasUnsavedEdits() const { return m_touched; }
    // The operator's input reached a widget of the form (the base watches for it).
    void noteOperatorInput();
    // Drops the changes not saved (the dialog closed): the next read fills the form.
    void forgetEdits() { m_touched = false; }

    // The record: `configSize()` bytes, zeroed when first asked for.
    RecordView record();
    // True while the record holds a successful read for the bound device and channel.
    bool isRecordLoaded() const;
    // True from a show until the answer (or the read's failure) arrived.
    bool isLoading() const { return !isEnabled(); }

    // How an "Enable" check box switches the widgets it governs, by the state
    // its stateChanged(int) reports (0 unchecked, 1 partly, 2 checked).
    enum class EnableRule {
        NonZero,        // any state but 0 enables, 0 disables
        TwoOrZero,      // 2 enables, 0 disables, 1 changes nothing
        TwoElseOff,     // 2 enables, any other state disables
        IsChecked,      // the box's isChecked() decides
        TwoDisables,    // 2 disables, any other state enables (a box that takes over the widgets)
    };
    // When the box switches its widgets: as its state changes, or also
    // right after each filling of the form (after fillForm), so that the
    // form follows the box as the record left it.
    enum class Switched { OnChange, OnChangeAndFill };
    // Connects the check box `checkBox` so that its state switches the
    // widgets named in `widgets` by `rule`. A page whose form must follow the
    // box at some other step of its filling calls applyEnableSwitch there.
    void bindEnableSwitch(const QString& checkBox, const QStringList& widgets, EnableRule rule,
                          Switched switched = Switched::OnChange);
    void applyEnableSwitch(const QString& checkBox);

    // The form's own Apply, OK and Cancel buttons: hidden (the function
    // dialog's buttons are used instead) and wired to onApply(), onOK() and
    // returnToMainPanel(). Any of them may be null.
    void hideOwnButtons(QAbstractButton* apply, QAbstractButton* ok, QAbstractButton* cancel);

    // The page's fields; the base fills and stores them around fillForm /
    // storeForm, and holds each text edit to its field's room.
    void setFields(const RecordFields& fields);
    // The record's like entries, shown one at a time (the page owns the
    // switch as a child): rebuilt after the fields are filled, the entry
    // shown stored after the fields are stored; both before the page's own steps.
    void setEntrySwitch(EntrySwitch* entries) { m_entries = entries; }
    // A debug message written at each filling of the form.
    void setFillMessage(const char* message) { m_fillMessage = message; }
    const RecordFields& fields() const { return m_fields; }
    // The object names of fields whose widget the form lacks (empty when every field is bound).
    QStringList unboundFields() const;

    // Takes `data` as the record read for the bound device and channel: copies
    // it, fills the form and enables the page. The answer road ends here.
    void applyRecord(const char* data, int size);

    // True when `buffer` is one of the page's request buffers.
    bool ownsRequestBuffer(const char* buffer) const;
    // Request buffers waiting for their answer.
    int pendingReads() const;

    // The name of a type in the result toasts; empty for types without one.
    static QString typeName(int type);
    // True when device and channel are those of g_currentDevice.
    static bool isCurrentBinding(long device, int channel);

signals:
    void getConfig(int type, char* buffer, int size);
    void saveConfig(int type, char* buffer, int size);
    void returnToMainPanel();

public slots:
    virtual void onUpdateConfig(int type, long device, int channel);
    virtual void onSaveConfig();
    virtual void onNotifyUpdateResult(int type, int result);
    virtual void onNotifySavedResult(int type, int result);
    // The form's own buttons: Apply saves; OK saves, then asks to go back.
    void onApply();
    void onOK();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // The page's own steps before its fields are filled (combo items that
    // follow the device, say).
    virtual void prepareForm(const RecordView& record) { Q_UNUSED(record); }
    // The page's own steps after its fields were filled from the record.
    virtual void fillForm(const RecordView& record) { Q_UNUSED(record); }
    // Whether the form as stored into the record so far (its fields) may be
    // saved; false stops the save before storeForm (the page tells the
    // operator why) and nothing is sent.
    virtual bool formAccepted(const RecordView& record) { Q_UNUSED(record); return true; }
    // Why the page's own widgets (those its special steps store) may not be
    // saved; empty when they may. Asked before any field is stored; a
    // refusal is shown to the operator and nothing is sent.
    virtual QString formRefusal() const { return QString(); }
    // The page's own steps after its fields were stored into the record.
    virtual void storeForm(RecordView& record) { Q_UNUSED(record); }
    // False when the record just filled is one the page cannot show: the
    // page then stays disabled under its loading overlay.
    virtual bool showsRecord() const { return true; }
    // The answer filter: by default the page's type and the bound device and channel.
    virtual bool acceptsAnswer(int type, long device, int channel) const;
    // Writes the form into the record as a save does before it sends it:
    // the fields, then (when formAccepted agrees) storeForm; false when the
    // page refused the form. After a store the form's state is noted as
    // filled again (the record holds it); a page that keeps snapshots of its
    // own for the untouched rule renews them at the end of storeForm.
    bool storeIntoRecord();
    // Fills the form again from the record as it stands (pages that refill on
    // every answer the window passes on, whatever its type). Every input of
    // the form is noted as filled at the end (noteFilled), so that a save
    // leaves the fields the operator did not change as they were read.
    void refillForm();
    // Asks for the record again when the page is connected to the window
    // (it was shown once); false when it is not.
    bool readRecordAgain();
    // Notes that the page just sent a write of `type` of its own (a request
    // beside its record, e.g. a clear) through the window; the window's
    // answer to it is then matched like a save's.
    void noteWriteSent(int type);
    // True when the write answer the window is passing on now is the answer
    // to a write of `type` this page sent (to the device and channel it puts
    // into `device` and `channel` when given); asked once per answer.
    bool takeWriteAnswer(int type, long* device = nullptr, int* channel = nullptr);

private slots:
    void onConfigReadAnswered(int type, long device, int channel, const char* data, int size, int result);
    void onConfigSaveAnswered(int type, long device, int channel, int result);
    void onBoundDeviceChanged();

private:
    struct ReadRequest {
        std::unique_ptr<char[]> buffer;
        long device = 0;
        int channel = 0;
        bool pending = false;
    };
    struct Binding {
        long device;
        int channel;
    };
    void connectToWindow();
    void requestRecord();
    // True when an answer of `device` and `channel` leaves the form as the
    // operator changed it: changes not saved, made on that binding's record.
    bool keepsChangesFor(long device, int channel) const;
    ReadRequest* freeRequest();
    void toast(const QString& action, int result) const;
    struct EnableSwitch {
        QString checkBox;
        QStringList widgets;
        EnableRule rule;
        Switched switched;
    };
    void switchWidgets(const EnableSwitch& s, int state);
    QVector<EnableSwitch> m_switches;

    int m_type = 0;
    int m_size = kDefaultBufferSize;
    std::unique_ptr<char[]> m_record;
    std::vector<ReadRequest> m_reads;
    struct PendingWrite {
        int type;
        long device;
        int channel;
    };
    QVector<PendingWrite> m_pendingWrites;
    PendingWrite m_answeredWrite{-1, 0, 0};  // the write answered just now; type -1: none
    RecordFields m_fields;
    EntrySwitch* m_entries = nullptr;
    const char* m_fillMessage = nullptr;
    bool m_loaded = false;
    bool m_readOnly = false;
    bool m_refillOnEveryNotice = false;
    bool m_savedWithoutRead = false;
    bool m_touched = false;
    // Set when the answer that arrived found unsaved changes: it ends the
    // loading and leaves the record and the form as they were.
    bool m_keepForm = false;
    bool m_connected = false;
    Binding m_loadedFor{0, 0};
    // Set when an answer filled the record; the notice that follows applies it.
    bool m_freshRecord = false;
    Binding m_freshFor{0, 0};  // the binding the fresh record was read for
    bool m_readFailed = false;
};
