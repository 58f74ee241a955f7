#include "CColorControlDlg.h"

#include <QFormLayout>
#include <QSlider>

#include "TesselClient.h"

CColorControlDlg::CColorControlDlg(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("CColorControlDlg"));
    auto* layout = new QFormLayout(this);
    const QString names[kValues] = {tr("Brightness"), tr("Contrast"), tr("Saturation"), tr("Hue")};
    for (int i = 0; i < kValues; ++i) {
        m_sliders[i] = new QSlider(Qt::Horizontal, this);
        m_sliders[i]->setRange(0, 128);
        m_sliders[i]->setValue(64);
        layout->addRow(names[i], m_sliders[i]);
    }
}

int CColorControlDlg::loadColor()
{
    int values[kValues] = {64, 64, 64, 64};
    const int result = Tessel_Client_GetColorInfo(m_wnd, values);
    for (int i = 0; i < kValues; ++i)
        m_sliders[i]->setValue(values[i]);
    return result;
}

int CColorControlDlg::value(int index) const
{
    return index >= 0 && index < kValues ? m_sliders[index]->value() : -1;
}
