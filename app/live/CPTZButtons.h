#pragma once
// The press-and-hold buttons of the PTZ panel: CCommandButton reports its
// command code with 1 on a left press and 0 on the release; CPTZButtons is
// the round direction pad of eight sector buttons around a disabled centre,
// each masked to its own sector of the pad's picture.

#include <QFrame>
#include <QToolButton>

class CCommandButton : public QToolButton {
    Q_OBJECT
public:
    explicit CCommandButton(QWidget* parent = nullptr);

    void setCode(int code) { m_code = code; }
    int code() const { return m_code; }

signals:
    void clicked(int code, int state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_code = 0;
};

class CPTZButtons : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 94;
    static constexpr int kHeight = 91;

    explicit CPTZButtons(QWidget* parent = nullptr);

    // The sector button of a direction code (0-7), or the centre for -1.
    CCommandButton* button(int code) const;

signals:
    void clicked(int code, int state);

private:
    CCommandButton* m_sectors[8] = {};
    CCommandButton* m_centre = nullptr;
};
