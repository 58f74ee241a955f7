#pragma once
// CVideoWindow: one page of a video grid. It holds an ordered list of tiles
// and arranges the first n of them in a grid layout, in a fixed arrangement
// chosen by n; it shows one tile alone on a double click (maximise) and
// brings the arrangement back on the next, and it carries the round-robin
// flag under which the tour tiles 36-39 replace the normal grid.

#include <QFrame>
#include <QList>

class CVideoWidget;
class QGridLayout;

class CVideoWindow : public QFrame {
    Q_OBJECT
public:
    // Show states.
    static constexpr int kArranged = 0;
    static constexpr int kSingle = 1;
    static constexpr int kMaximised = 2;
    // Changes of changeShowMode.
    static constexpr int kModeToggle = -1;
    static constexpr int kModeRestore = 0;
    static constexpr int kModeMaximise = 2;

    explicit CVideoWindow(QWidget* parent = nullptr);

    // Rebuilds the layout for the shown count; owned: installed on the page.
    virtual void buildLayout(bool owned);

    int tileCount() const { return m_tiles.size(); }
    // A negative index counts from the end (-1 the last tile); null outside the list.
    CVideoWidget* tileAt(int index) const;
    const QList<CVideoWidget*>& tiles() const { return m_tiles; }
    void addTile(CVideoWidget* tile);
    void removeTile(CVideoWidget* tile);
    // Removes up to `count` tiles from the end, hiding each; how many, and in
    // *last the last one removed.
    int takeFromBack(int count, CVideoWidget** last = nullptr);
    // sig_setWidgetFullScreen(on) on every tile.
    void resetTilesFullScreen(bool on);

    int shownCount() const { return m_shownCount; }
    int showState() const { return m_showState; }
    bool isRobin() const { return m_robin; }
    QGridLayout* gridLayout() const { return m_grid; }

public slots:
    void SetShowWndNum(int nNum);
    virtual void updateLayout();
    void changeShowMode(void* hWnd, int mode);
    void changeShowMode(void* hWnd);
    void setIsRobin(bool bRobin);
    void setIsRobin();

private:
    void place(int n);
    void applyVisibility(int n);

    QGridLayout* m_grid = nullptr;
    int m_shownCount = 0;
    QList<CVideoWidget*> m_tiles;
    int m_showState = kArranged;
    bool m_robin = false;
};
