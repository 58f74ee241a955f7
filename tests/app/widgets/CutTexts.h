#pragma once
// Texts that a window shows cut: every visible label, button, combo box
// item, item-view cell and header section of a widget tree whose text needs
// more room than it has, measured with the widget's own font and the style
// (and style sheet) in force. Each entry names the widget and the text.

#include <QStringList>

#include <functional>

class QWidget;

// `skip` leaves out widgets (and all inside them) that are no text of the form.
QStringList CutTexts(QWidget* root, const std::function<bool(QWidget*)>& skip = {});

// Visible widgets of `root`'s tree that its window's edge clips (a layout of
// fixed sizes that needs more room than the window has). Widgets inside a
// scroll area's viewport are left out: they are scrolled to.
QStringList PastWindowEdge(QWidget* root, const std::function<bool(QWidget*)>& skip = {});
