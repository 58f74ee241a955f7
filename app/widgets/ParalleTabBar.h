#pragma once
// A strip of overlapping parallelogram tab buttons with a close button and,
// when the tabs do not fit, two scroll buttons. CWndTabBar is the same strip
// at a fixed height of 22.

#include <QFrame>
#include <QList>
#include <QToolButton>

class QButtonGroup;

class CParalleButton : public QToolButton {
    Q_OBJECT
public:
    explicit CParalleButton(QWidget* parent = nullptr);

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    // Sets the text and resizes the button to fit it at its current height.
    void setText(const QString& text);
    // Width = text width + (h - font height) + 25 at height h, when h is at
    // least the font height.
    void fitToHeight(int h);

    // Neighbouring buttons overlap by this many pixels.
    static constexpr int kOverlap = 11;

signals:
    void RClicked(int index);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPolygon shape() const;

    int m_index = 0;
};

class CParalleTabBar : public QFrame {
    Q_OBJECT
public:
    explicit CParalleTabBar(QWidget* parent = nullptr);

    // Appends a tab and returns its index.
    int addTab(const QString& text);
    void removeTab(int index);
    bool setCurrentIndex(int index);

    int count() const { return int(m_buttons.size()); }
    CParalleButton* button(int index) const;
    QToolButton* closeButton() const { return m_closeButton; }
    QToolButton* leftButton() const { return m_leftButton; }
    QToolButton* rightButton() const { return m_rightButton; }
    int firstVisibleIndex() const { return m_firstVisible; }
    // Sum of (width - overlap) over all tabs, over the tabs from the first
    // visible one on, and the width the tabs may take.
    int totalWidth() const;
    int visibleWidth() const;
    int availableWidth() const { return m_availableWidth; }

signals:
    void clicked(int index);
    void RClicked(int index);
    void closedClicked();

public slots:
    void onPreOne();
    void onNxtOne();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutButtons();
    void updateScrollButtons();
    static int span(const CParalleButton* b) { return b->width() - CParalleButton::kOverlap; }

    QList<CParalleButton*> m_buttons;
    QButtonGroup* m_group;
    QToolButton* m_closeButton;
    QToolButton* m_leftButton;
    QToolButton* m_rightButton;
    int m_firstVisible = 0;
    int m_availableWidth = 0;
};

class CWndTabBar : public CParalleTabBar {
    Q_OBJECT
public:
    explicit CWndTabBar(QWidget* parent = nullptr);
};
