// The "Navigator" page of the project settings sheet: the slider shows the
// stored transparency as the navigator uses it, the preview follows it at
// once beside the sheet, Apply stores it, and the preview goes with the page.
#include <QSettings>
#include <QSlider>
#include <QTest>

#include "NavigatorOptionsDlg.h"
#include "PropertySheet.h"
#include "ShellTestSupport.h"

class NavigatorPageTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        settings = std::make_unique<TempSettings>();
        QSFaderEngine::SetAvailableForTests(true);
    }
    void cleanup()
    {
        QSFaderEngine::SetAvailableForTests(std::nullopt);
        settings.reset();
    }

    void sliderPreviewAndApply()
    {
        for (const auto& [stored, shown] : {std::pair{30, 50}, std::pair{300, 50}, std::pair{120, 120}}) {
            QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")).setValue("Navigator/Transparency", stored);
            CPropertySheet sheet(QStringLiteral("Project settings"));
            auto* page = new CNavigatorOptionsDlg;
            sheet.AddPage(page);
            sheet.move(400, 100);
            sheet.show();
            QVERIFY(QTest::qWaitForWindowExposed(&sheet));
            QCOMPARE(page->Slider()->value(), shown);
            QVERIFY(page->Preview() != nullptr);
            QVERIFY(page->Preview()->isVisible());
            QVERIFY(qAbs(page->Preview()->windowOpacity() - shown / 255.0) < 0.01);
            QCOMPARE(page->Preview()->frameGeometry().right() + 1, sheet.frameGeometry().left());
        }
        QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")).setValue("Navigator/Transparency", 80);
        CPropertySheet sheet(QStringLiteral("Project settings"));
        auto* page = new CNavigatorOptionsDlg;
        sheet.AddPage(page);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        page->Slider()->setValue(150);
        QVERIFY(page->IsModified());
        QVERIFY(qAbs(page->Preview()->windowOpacity() - 150 / 255.0) < 0.01);
        QVERIFY(!page->OnApply());  // a setting of the program, not of the project
        QCOMPARE(QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")).value("Navigator/Transparency").toInt(),
                 150);
        // Deactivated: the preview hides; the page takes it along when it goes.
        QPointer<CFakeNavigator> preview = page->Preview();
        page->hide();
        QVERIFY(!preview->isVisible());
        delete page;
        QVERIFY(preview.isNull());
    }

private:
    std::unique_ptr<TempSettings> settings;
};

QTEST_MAIN(NavigatorPageTest)
#include "NavigatorPageTest.moc"
