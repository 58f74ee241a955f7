#pragma once
// CFunctionDialog: the frame every function dialog of the remote-configuration
// window shares. The dialog itself (frameless, kept at 0 x 0 by the window)
// never shows itself: its tabs and the buttons "Apply", "OK" and "Cancel" sit
// on a CWindow frame that it creates, centres, paints under and masks to
// rounded corners. A dialog adds its pages as tabs; dialogs whose tabs follow
// the device rebuild them in rebuildTabs(), which runs on every show, and
// lose them on OK and Cancel (the pages stay alive). A dialog with a form of
// its own takes the frame alone (FrameOnly): no tabs and no button row, and
// the dialog stays shown (at 0 x 0) until it is closed.

#include <QDialog>

class CConfigPageBase;
class CWindow;
class QTabWidget;
class QToolButton;

class CFunctionDialog : public QDialog {
    Q_OBJECT
public:
    enum class Contents { TabsAndButtons, FrameOnly };
    // `title` is the frame's title, already translated in the dialog's own context.
    CFunctionDialog(const QString& title, QWidget* parent = nullptr, Contents contents = Contents::TabsAndButtons);

    CWindow* frame() const { return m_frame; }
    QTabWidget* tabWidget() const { return m_tabs; }
    QToolButton* applyButton() const { return m_apply; }
    QToolButton* okButton() const { return m_ok; }
    QToolButton* cancelButton() const { return m_cancel; }
    // The page on the current tab; null without tabs (or a tab widget).
    CConfigPageBase* currentPage() const;

signals:
    // Emitted on every Cancel, after the frame has closed.
    void returnToMainPanel();

public slots:
    // Saves the current tab's page, unless it is still loading its record.
    void onApply();
    // As Apply, then hides the frame and closes the dialog.
    void onOK();
    // Hides the frame and closes the dialog; nothing is saved, and the
    // pages drop the changes not saved (OK too, on the tabs it did not save).
    // Then returnToMainPanel().
    void onCancel();

protected:
    // Grows the frame beyond its 700 x 500 where a page of its tabs needs more
    // (a dialog whose pages are taller than the frame calls it after its tabs are made).
    void fitFrameToPages();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Dialogs whose tabs depend on the bound device fill them here; it runs
    // before the frame shows. Such dialogs set m_rebuildTabs, and their tabs
    // are removed again on OK and Cancel.
    virtual void rebuildTabs() {}
    bool m_rebuildTabs = false;

private:
    void closeFrame();
    // Ctrl+Tab and Ctrl+Shift+Tab over the tabs, and the list of every tab beside them.
    void addTabNavigation();

    CWindow* m_frame = nullptr;
    bool m_staysShown = false;
    QTabWidget* m_tabs = nullptr;
    QToolButton* m_apply = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;
};
