#pragma once
// The "Navigator" page of the project settings sheet: the navigator's
// transparency on a slider, with a preview window beside the sheet that
// shows the chosen transparency at once.
#include <QDialog>
#include <QPointer>

#include "PropertySheet.h"
#include "QSFaderEngine.h"

class QSlider;

// The preview: a navigator-like window with a picture of an overview.
class CFakeNavigator : public QDialog {
    Q_OBJECT
public:
    explicit CFakeNavigator(QWidget* parent = nullptr);
    void SetAlpha(int alpha) { m_fader.SetAlpha(alpha); }

public slots:
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSFaderEngine m_fader;
};

class CNavigatorOptionsDlg : public CPropertyPage {
    Q_OBJECT
public:
    explicit CNavigatorOptionsDlg(QWidget* parent = nullptr);
    ~CNavigatorOptionsDlg() override;

    void OnInitDialog() override;
    // Writes the slider position to the setting; the project is unchanged.
    bool OnApply() override;

    QSlider* Slider() const { return m_slider; }
    CFakeNavigator* Preview() const { return m_preview.data(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowPreview();

    QSlider* m_slider;
    QPointer<CFakeNavigator> m_preview;
};

// Offers the page on the project settings sheet where windows can fade.
void RegisterNavigatorPage();
