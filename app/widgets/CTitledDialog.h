#pragma once
// CTitledDialog: a small frameless dialog that paints its own title band
// (windowTitle() in white on dark grey) and round outline, keeps the top 38
// pixels for that band, and can be dragged by any spot that no child widget
// takes (the window manager moves it when it can, else it follows the mouse).

#include <QDialog>

#include "FramelessPanel.h"

class CTitledDialog : public QDialog {
    Q_OBJECT
public:
    enum Look {
        // A light grey rounded body under the band, outline at opacity 0.6.
        FilledBody,
        // The palette's background under the band, a black outline, the
        // window cut to corners of radius 6.
        MaskedCorners,
    };

    explicit CTitledDialog(QWidget* parent = nullptr, Look look = FilledBody);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Look m_look;
    WindowDragger m_dragger;
};
