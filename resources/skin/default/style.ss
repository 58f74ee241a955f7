/* Application style sheet of the "default" skin. Pictures of the skin are
   named by the windows themselves (with the skin folder in front), so this
   sheet uses colours only. */

QToolTip {
    color: rgb(30, 30, 30);
    background: rgb(250, 250, 235);
    border: 1px solid rgb(150, 150, 150);
    padding: 2px;
}

QPushButton {
    color: rgb(30, 30, 30);
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(250, 250, 250), stop:1 rgb(215, 215, 215));
    border: 1px solid rgb(150, 150, 150);
    border-radius: 3px;
    min-width: 64px;
    min-height: 22px;
    padding: 0px 8px;
}
QPushButton:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(235, 245, 255), stop:1 rgb(190, 215, 240));
    border-color: rgb(0, 114, 198);
}
QPushButton:pressed, QPushButton:checked {
    background: rgb(180, 205, 235);
}
QPushButton:disabled {
    color: rgb(150, 150, 150);
    background: rgb(235, 235, 235);
    border-color: rgb(200, 200, 200);
}

QLineEdit, QSpinBox, QTimeEdit, QDateEdit, QDateTimeEdit, QComboBox {
    background: white;
    border: 1px solid rgb(160, 160, 160);
    border-radius: 2px;
    min-height: 20px;
    selection-background-color: rgba(0, 114, 198, 180);
}
QLineEdit:focus, QSpinBox:focus, QComboBox:focus {
    border-color: rgb(0, 114, 198);
}
QLineEdit:disabled, QSpinBox:disabled, QComboBox:disabled {
    background: rgb(238, 238, 238);
    color: rgb(140, 140, 140);
}

QMenu {
    border: 1px solid gray;
    background: rgb(244, 244, 244);
}
QMenu::item {
    padding: 5px 18px 5px 20px;
}
QMenu::item:selected {
    color: white;
    background: rgba(0, 114, 198, 150);
}
QMenu::separator {
    height: 1px;
    background: rgb(200, 200, 200);
    margin: 3px 6px;
}

QTabWidget::pane {
    border: 1px solid rgb(180, 180, 180);
    background: rgb(244, 244, 244);
}
QTabBar::tab {
    background: rgb(225, 225, 225);
    border: 1px solid rgb(180, 180, 180);
    border-bottom: none;
    padding: 4px 12px;
    margin-right: 1px;
}
QTabBar::tab:selected {
    background: rgb(244, 244, 244);
}
QTabBar::tab:hover:!selected {
    background: rgb(235, 240, 250);
}

QTableView, QTreeView, QListView {
    background: white;
    alternate-background-color: rgb(245, 248, 252);
    border: 1px solid rgb(180, 180, 180);
    selection-background-color: rgba(0, 114, 198, 150);
    selection-color: white;
}
QHeaderView::section {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(245, 245, 245), stop:1 rgb(220, 220, 220));
    border: none;
    border-right: 1px solid rgb(190, 190, 190);
    border-bottom: 1px solid rgb(190, 190, 190);
    padding: 3px 6px;
}

QScrollBar:vertical {
    background: rgb(235, 235, 235);
    width: 12px;
    margin: 0px;
}
QScrollBar:horizontal {
    background: rgb(235, 235, 235);
    height: 12px;
    margin: 0px;
}
QScrollBar::handle {
    background: rgb(180, 180, 180);
    border-radius: 4px;
    min-height: 20px;
    min-width: 20px;
}
QScrollBar::handle:hover {
    background: rgb(140, 140, 140);
}
QScrollBar::add-line, QScrollBar::sub-line {
    width: 0px;
    height: 0px;
}

QGroupBox {
    border: 1px solid rgb(190, 190, 190);
    border-radius: 3px;
    margin-top: 10px;
    padding-top: 6px;
}
QGroupBox::title {
    subcontrol-origin: margin;
    left: 8px;
    padding: 0px 3px;
}

QProgressBar {
    border: 1px solid rgb(160, 160, 160);
    border-radius: 2px;
    background: white;
    text-align: center;
}
QProgressBar::chunk {
    background: rgb(0, 114, 198);
}
