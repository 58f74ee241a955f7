#pragma once
// A menu entry drawn as a coloured square followed by the action's text.

#include <QPointer>
#include <QWidget>
#include <QWidgetAction>

class CMyWidget : public QWidget {
    Q_OBJECT
public:
    explicit CMyWidget(QWidget* parent = nullptr);
};

class CMyAction : public QWidgetAction {
    Q_OBJECT
public:
    explicit CMyAction(const QString& text, QObject* parent = nullptr);
    ~CMyAction() override;

    CMyWidget* entryWidget() const { return m_widget; }

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    QPointer<CMyWidget> m_widget;
    bool m_handedOut = false;
};
