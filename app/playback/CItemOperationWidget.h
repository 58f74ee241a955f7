#pragma once
// CItemOperationWidget: the button container of a record list row's
// "Operation" cell: the buttons side by side, without spacing or margins.

#include <QWidget>

class QHBoxLayout;

class CItemOperationWidget : public QWidget {
    Q_OBJECT
public:
    explicit CItemOperationWidget(QWidget* parent = nullptr);

    // Appends `button` and becomes its parent; a null button is ignored.
    void addButton(QWidget* button);

private:
    QHBoxLayout* m_layout = nullptr;
};
