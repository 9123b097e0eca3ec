// The navigator window over a stand-in matrix: it hides instead of closing,
// ignores Enter and Escape, fades only while shown, draws the overview into
// a buffer no larger than the overview, and never writes the setting. Its
// page on the project settings sheet: the slider shows the stored
// transparency as the navigator uses it, the preview beside the sheet
// follows it at once, Apply stores it, and the preview goes with the page.
#include <QSettings>
#include <QSlider>
#include <QTest>

#include "Navigator.h"
#include "NavigatorOptionsDlg.h"
#include "PdoViewTestSupport.h"
#include "PropertySheet.h"
#include "QSTable.h"
#include "ShellTestSupport.h"

namespace {

// Derives from QSTable with every override a no-op: the crossing colour is always 0 and header-box
// clicks are ignored. The navigator can then lay out and draw a matrix with no real view behind
// it.
class Table : public QSTable {
public:
    TColor GetCrossingColor(QSTableCell*, QSTableCell*) override { return 0; }
    void OnRowHeaderBox(QSTableCell*) override {}
    void OnColumnHeaderBox(QSTableCell*) override {}
};

// Implements INavigatorOwner with a fixed 816 x 600 client area. It records what the navigator
// asks of it, the scroll offset and the repaint count, so the tests can check those requests.
class Owner : public INavigatorOwner {
public:
    QSize NavClientSize() const override { return {816, 600}; }
    QPoint NavScrollPosition() const override { return scroll; }
    // Relative moves accumulate, so the drag test reads the sum of every scroll the navigator
    // requested.
    void NavScrollBy(int dx, int dy) override { scroll += QPoint(dx, dy); }
    // Only counted. The close-box test expects exactly one repaint over a show and close cycle.
    void NavRepaint() override { ++repaints; }
    QSTable& NavTable() override { return table; }

    Table table;
    // Surface that Fill passes to RecalcLayout, so the table is measured against it.
    QSViewport surface;
    QPoint scroll;
    int repaints = 0;
};

// Adds one column header "C" and one row header "R", then puts `columns` and `rows` children under
// them. For example, Fill(owner, 60, 40) gives 60 columns under "C" and 40 rows under "R".
void Fill(Owner& owner, int columns, int rows)
{
    QSTableCell* c = owner.table.AddColumnCell("C", nullptr, nullptr);
    QSTableCell* r = owner.table.AddRowCell("R", nullptr, nullptr);
    for (int i = 0; i < columns; ++i) owner.table.AddColumnCell("c", nullptr, c);
    for (int i = 0; i < rows; ++i) owner.table.AddRowCell("r", nullptr, r);
    // Layout runs after the last cell is added, so the sizes the navigator reads cover every cell
    // above.
    owner.table.RecalcLayout(&owner.surface);
}

}  // namespace

class NavigatorTest : public QObject {
    Q_OBJECT
private slots:
    // Each test gets its own TempSettings and forces the fader engine available. cleanup passes
    // nullopt to drop that override before the settings go.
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

    // The fade timer runs only while the navigator is shown. Escape and Return leave it open, and
    // close() only hides it.
    void closeBoxHidesAndKeysAreSwallowed()
    {
        Owner owner;
        Fill(owner, 60, 40);
        QWidget parent;
        // Parented to a local widget, so the parent deletes it when the test returns.
        auto* nav = new CNavigator(&owner, &parent);
        QVERIFY(!nav->isVisible());
        QVERIFY(!nav->IsTimerActive());
        nav->show();
        QVERIFY(nav->IsTimerActive());
        QTest::keyClick(nav, Qt::Key_Escape);
        QTest::keyClick(nav, Qt::Key_Return);
        QVERIFY(nav->isVisible());
        nav->close();
        QVERIFY(!nav->isVisible());
        QVERIFY(!nav->IsTimerActive());
        QCOMPARE(owner.repaints, 1);
        nav->show();  // it was hidden, not destroyed
        QVERIFY(nav->isVisible());
    }

    // A stored value of 300 becomes an opacity of 50/255 when shown. One Tick with the cursor over
    // the navigator raises it to 200/255.
    void fadesToTheSettingAndIsOpaqueUnderTheMouse()
    {
        QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")).setValue("Navigator/Transparency", 300);
        Owner owner;
        Fill(owner, 10, 10);
        QWidget parent;
        CNavigator nav(&owner, &parent);
        nav.show();
        QVERIFY(qAbs(nav.windowOpacity() - 50 / 255.0) < 0.01);  // 300 reads as 44, used as 50
        QCursor::setPos(nav.frameGeometry().center());
        nav.Tick();
        // Checked only if the cursor really moved there, since the platform may ignore
        // QCursor::setPos.
        if (nav.frameGeometry().contains(QCursor::pos())) QVERIFY(qAbs(nav.windowOpacity() - 200 / 255.0) < 0.01);
    }

    // The navigator at (600, 400) and the cursor at (5, 5) keep the mouse outside. Each Tick then
    // applies the stored transparency as it is now.
    void settingChangedWhileTheMouseStaysOutsideIsApplied()
    {
        QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")).setValue("Navigator/Transparency", 90);
        Owner owner;
        Fill(owner, 10, 10);
        QWidget parent;
        CNavigator nav(&owner, &parent);
        nav.move(600, 400);
        nav.show();
        QCursor::setPos(5, 5);
        if (nav.frameGeometry().contains(QCursor::pos())) QSKIP("the cursor cannot be moved off the navigator here");
        nav.Tick();
        QVERIFY(qAbs(nav.windowOpacity() - 90 / 255.0) < 0.01);
        // The settings page stores another value; the next tick shows it.
        QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")).setValue("Navigator/Transparency", 150);
        // The new stored value shows on the next Tick, with no new navigator.
        nav.Tick();
        QVERIFY(qAbs(nav.windowOpacity() - 150 / 255.0) < 0.01);
    }

    // Uses a 4000 x 4000 matrix. The overview buffer is no larger than the overview, and a repaint
    // with nothing changed does not redraw it.
    void overviewIsDrawnScaledAndOnlyWhenNeeded()
    {
        Owner owner;
        Fill(owner, 4000, 4000);  // 80,000 x 80,000 pixels
        QWidget parent;
        CNavigator nav(&owner, &parent);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        nav.RefreshNow();
        const TSize overview = nav.Overview()->Geometry().overview;
        QVERIFY(overview.cx > 0 && overview.cx <= 408);
        nav.Overview()->repaint();
        const QImage& buffer = nav.Overview()->Surface().GetBuffer();
        QVERIFY(buffer.width() <= overview.cx && buffer.height() <= overview.cy);
        const int drawn = nav.Overview()->OverviewDrawCount();
        QVERIFY(drawn >= 1);
        nav.Overview()->repaint();
        // The count is unchanged, so the second repaint reused the drawn overview.
        QCOMPARE(nav.Overview()->OverviewDrawCount(), drawn);

        // Dragging inside the frame scrolls the owner by the scale.
        const TRect frame = nav.Overview()->Geometry().frame;
        // Pressing two pixels inside the frame's top-left corner makes the press land on the
        // frame, so the 10-pixel move drags it.
        const QPoint start(frame.left + 2, frame.top + 2);
        QTest::mousePress(nav.Overview(), Qt::LeftButton, {}, start);
        QTest::mouseMove(nav.Overview(), start + QPoint(10, 0));
        QTest::mouseRelease(nav.Overview(), Qt::LeftButton, {}, start + QPoint(10, 0));
        const float scale = nav.Overview()->Geometry().scale;
        // The 10-pixel drag is divided by the scale and truncated. For example, a scale of 0.05
        // scrolls the owner by 200.
        QCOMPARE(owner.scroll.x(), static_cast<int>(10 / scale));
        nav.grab().save(pdoviews::ScreenshotPath("navigator.png"));
    }

    // The value stored while the navigator lives (120) survives its destruction, so the navigator
    // does not write back the 90 it read.
    void destroyingNeverWritesTheSetting()
    {
        QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")).setValue("Navigator/Transparency", 90);
        Owner owner;
        {
            QWidget parent;
            CNavigator nav(&owner, &parent);
            nav.show();
            QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")).setValue("Navigator/Transparency", 120);
        }
        QCOMPARE(QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")).value("Navigator/Transparency").toInt(),
                 120);
    }

    // The "Navigator" page of the project settings sheet.
    void sliderPreviewAndApply()
    {
        // Each pair is a stored value and the slider value expected for it. Both 30 and 300 come
        // out as 50, while 120 is kept as it is.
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
            // QRect::right() is inclusive, so adding 1 gives the first column to the preview's
            // right, which must be the sheet's left edge.
            QCOMPARE(page->Preview()->frameGeometry().right() + 1, sheet.frameGeometry().left());
        }
        QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")).setValue("Navigator/Transparency", 80);
        CPropertySheet sheet(QStringLiteral("Project settings"));
        auto* page = new CNavigatorOptionsDlg;
        sheet.AddPage(page);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // Setting the slider alone marks the page modified and moves the preview at once, before
        // any Apply.
        page->Slider()->setValue(150);
        QVERIFY(page->IsModified());
        QVERIFY(qAbs(page->Preview()->windowOpacity() - 150 / 255.0) < 0.01);
        QVERIFY(!page->OnApply());  // a setting of the program, not of the project
        QCOMPARE(QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")).value("Navigator/Transparency").toInt(),
                 150);
        // Deactivated: the preview hides; the page takes it along when it goes.
        QPointer<CFakeNavigator> preview = page->Preview();
        // Hiding the page hides its preview.
        page->hide();
        QVERIFY(!preview->isVisible());
        // Deleting the page deletes the preview with it, which nulls the QPointer.
        delete page;
        QVERIFY(preview.isNull());
    }

private:
    std::unique_ptr<TempSettings> settings;
};

QTEST_MAIN(NavigatorTest)
#include "NavigatorTest.moc"
