#pragma once
// CToolButtonPainter: one event filter for the whole process that paints the
// tool buttons installing it through the style, with its own state rules (a
// button at rest is drawn raised and sunken with its button part active, a
// pressed one sunken and auto-raised). The live tiles' PTZ and colour buttons
// use it.

#include <QObject>

class QStyleOptionToolButton;
class QToolButton;

class CToolButtonPainter : public QObject {
    Q_OBJECT
public:
    // The one painter, made on first use and kept until the process ends.
    static CToolButtonPainter* instance();

    // The style option a button is painted with.
    static void initButtonOption(const QToolButton* button, QStyleOptionToolButton* option);

    bool eventFilter(QObject* object, QEvent* event) override;

private:
    CToolButtonPainter() = default;
};
