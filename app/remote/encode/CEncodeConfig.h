#pragma once
// CEncodeConfig: the "Encode Config" function dialog (function 21) with its
// one tab "Media" (CEncodeMediaConfig), made with the dialog and kept. The
// dialog relays the page's bit-rate questions to the window and the
// window's answers back to the page, unchanged.

#include "CFunctionDialog.h"

class CEncodeMediaConfig;

class CEncodeConfig : public CFunctionDialog {
    Q_OBJECT
public:
    explicit CEncodeConfig(QWidget* parent = nullptr);

    CEncodeMediaConfig* mediaPage() const { return m_media; }

signals:
    void updateEncodeBitRateValue(int stream, char* list, int target);
    void updateQualifiedRate(int stream, char* list);
    void getCodeStearmValue(char* record, int channel, int stream, int* resultArea);
    void getCodeStreamValueByFrameChanged(char* record, int channel, char* previousFormat, int stream,
                                          int* resultArea);

protected:
    void showEvent(QShowEvent* event) override;

private:
    CEncodeMediaConfig* m_media = nullptr;
};
