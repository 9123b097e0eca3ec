// The output pane's "Device browser" page: it scans when first shown, picks
// the program's own vendor, ignores Enter and Escape, and hands a
// double-clicked device to its handler.
#include <QApplication>
#include <QHeaderView>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>
#include <fstream>

#include "DeviceFileBrowser.h"
#include "DisplayText.h"
#include "EdsBrowser.h"
#include "OutputControlBar.h"
#include <QTabWidget>
#include "ShellTestSupport.h"

class DeviceFileBrowserTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after every test slot, so each slot runs with its own
    // TempSettings object.
    void init() { m_settings = std::make_unique<TempSettings>(); }
    void cleanup() { m_settings.reset(); }
    void scansOnFirstShowAndPreselectsTheLastTarnVendor();
    void doubleClickHandsTheRecordOver();
    void columnsShowTheirTextsWhole();
    void enterAndEscapeDoNotCloseIt();
    void isTheOutputPanesFirstPageAndIgnoresPaneMessages();

private:
    std::unique_ptr<TempSettings> m_settings;
};

namespace {

// The value of more is appended straight after the ProductName value, so it must start with "\r\n"
// to add keys of its own, as columnsShowTheirTextsWhole does; binary mode keeps the "\r\n" line
// ends exactly as written.
void WriteEds(const QString& path, const char* vendor, const char* product, const char* more = "")
{
    std::ofstream out(ToFilePath(path), std::ios::binary);
    out << "[DeviceInfo]\r\nVendorName=" << vendor << "\r\nProductName=" << product << more << "\r\n";
}

}  // namespace

void DeviceFileBrowserTest::scansOnFirstShowAndPreselectsTheLastTarnVendor()
{
    QTemporaryDir dir;
    // Three vendors, two of which contain "Tarn" in different case: the test expects the vendor
    // from c.eds, "Acme TARN Systems", to be selected, and only its one product to be listed.
    WriteEds(dir.filePath("a.eds"), "Tarn first", "A");
    WriteEds(dir.filePath("b.eds"), "Zeta", "B");
    WriteEds(dir.filePath("c.eds"), "Acme TARN Systems", "C");
    // The page takes its folder from this value in the "TARN"/"Dorvane" settings, so the files
    // written above are all it scans.
    QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")).setValue(StoredRepositoryFolderKey(), dir.path());

    CDeviceFileBrowser page;
    CDeviceTypeDlgO* browser = page.GetBrowser();
    QCOMPARE(browser->VendorTree()->topLevelItemCount(), 0);  // nothing read before it is shown
    page.resize(1000, 220);
    page.show();
    // QTRY_COMPARE keeps processing events until the count matches or its timeout passes, so the
    // scan may finish after show() returns; the single top-level item is a root that holds every
    // vendor as a child.
    QTRY_COMPARE(browser->VendorTree()->topLevelItemCount(), 1);
    QTreeWidgetItem* current = browser->VendorTree()->currentItem();
    QVERIFY(current != nullptr);
    QCOMPARE(current->text(0), QStringLiteral("Acme TARN Systems"));
    QCOMPARE(browser->DeviceList()->topLevelItemCount(), 1);
    // Vendors in the tree ignore case.
    QTreeWidgetItem* root = browser->VendorTree()->topLevelItem(0);
    QCOMPARE(root->child(0)->text(0), QStringLiteral("Acme TARN Systems"));
    QCOMPARE(root->child(1)->text(0), QStringLiteral("Tarn first"));
    QCOMPARE(root->child(2)->text(0), QStringLiteral("Zeta"));
}

// Version and revision read "0x00000001" in real files: the columns widen
// to show them, and to their headers, but never get narrower than their own
// widths (File 100, Product 150, Version and Rev 50).
void DeviceFileBrowserTest::columnsShowTheirTextsWhole()
{
    QTemporaryDir dir;
    // The Tarn vendor's file has one-digit product and revision values; the Zeta file has a long
    // file name, a long product and ten-character hex values.
    WriteEds(dir.filePath("short.eds"), "Tarn", "S", "\r\nProductNumber=1\r\nRevisionNumber=2");
    WriteEds(dir.filePath("a_rather_long_file_name.eds"), "Zeta", "Long product name of a drive",
             "\r\nProductNumber=0x00000001\r\nRevisionNumber=0x00010002");
    QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")).setValue(StoredRepositoryFolderKey(), dir.path());
    CDeviceFileBrowser page;
    CDeviceTypeDlgO* browser = page.GetBrowser();
    page.resize(1000, 220);
    page.show();
    // Only the selected Tarn vendor's device is listed at first, so column 3 can stay at its own
    // 50 even though the Zeta file's revision is wider.
    QTRY_COMPARE(browser->DeviceList()->topLevelItemCount(), 1);
    QTreeWidget* list = browser->DeviceList();
    const int own[] = {100, 150, 50, 50};
    for (int c = 0; c < 4; ++c) QVERIFY(list->columnWidth(c) >= own[c]);
    QCOMPARE(list->columnWidth(3), 50);  // "Rev" and "2" fit

    QTreeWidgetItem* root = browser->VendorTree()->topLevelItem(0);
    // Children sort as "Tarn", "Zeta", so child 1 selects Zeta and fills the list with the long
    // row.
    browser->VendorTree()->setCurrentItem(root->child(1));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("0x00000001"));
    // sizeHintForColumn is protected in QTreeView but public in QAbstractItemView; calling it
    // through the base pointer still reaches the tree's override.
    const QAbstractItemView* cells = list;  // the list's own measure of its rows
    for (int c = 0; c < 4; ++c) {
        // After the switch each column must hold its widest cell and its header and never drop
        // below its own width; the message names the failing column index.
        QVERIFY2(cells->sizeHintForColumn(c) <= list->columnWidth(c), qPrintable(QString::number(c)));
        QVERIFY(list->header()->sectionSizeHint(c) <= list->columnWidth(c));
        QVERIFY(list->columnWidth(c) >= own[c]);
    }
}

void DeviceFileBrowserTest::doubleClickHandsTheRecordOver()
{
    // DORVANE_SOURCE_DIR is joined to the string literal at compile time, so the scan reads the
    // EDS files kept with the sources.
    QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane"))
        .setValue(StoredRepositoryFolderKey(), QStringLiteral(DORVANE_SOURCE_DIR "/CanOpen/EDS"));
    CDeviceFileBrowser page;
    CDeviceTypeDlgO* browser = page.GetBrowser();
    std::vector<__eds_info__> added;
    browser->SetAddNodeHandler([&](const __eds_info__& record) { added.push_back(record); });
    page.resize(1100, 240);
    page.show();
    QTRY_VERIFY(browser->DeviceList()->topLevelItemCount() > 0);
    // Row 1 is taken rather than row 0, so the record handed over is not just the first one.
    QTreeWidgetItem* row = browser->DeviceList()->topLevelItem(1);
    browser->DeviceList()->setCurrentItem(row);
    page.grab().save(QStringLiteral(DORVANE_BINARY_DIR "/screenshot_device_browser_page.png"));
    // Emitting the signal reaches the connected slot without a mouse event, so where the row sits
    // on screen does not matter.
    emit browser->DeviceList()->itemDoubleClicked(row, 0);
    QCOMPARE(added.size(), size_t(1));
    // Column 0 of a row holds the file name, so the record's full edsPath must end with it.
    QVERIFY(QString::fromStdString(added[0].edsPath).endsWith(row->text(0)));
    QCOMPARE(browser->GetLastDevice().edsPath, added[0].edsPath);
}

void DeviceFileBrowserTest::enterAndEscapeDoNotCloseIt()
{
    CDeviceFileBrowser page;
    page.show();
    CDeviceTypeDlgO* browser = page.GetBrowser();
    // Both keys go to the browser itself; after them the browser and its page must still be
    // visible, so neither key closed or hid them.
    QTest::keyClick(browser, Qt::Key_Escape);
    QTest::keyClick(browser, Qt::Key_Return);
    QVERIFY(browser->isVisible());
    QVERIFY(page.isVisible());
}

void DeviceFileBrowserTest::isTheOutputPanesFirstPageAndIgnoresPaneMessages()
{
    QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane"))
        .setValue(StoredRepositoryFolderKey(), QStringLiteral(DORVANE_SOURCE_DIR "/CanOpen/EDS"));
    OutputControlBar pane;
    QCOMPARE(pane.GetTabWindow()->tabText(0), QStringLiteral("Device browser"));
    // qobject_cast yields nullptr if tab 0 holds any other widget type, which the next check
    // catches.
    auto* page = qobject_cast<CDeviceFileBrowser*>(pane.GetTabWindow()->widget(0));
    QVERIFY(page != nullptr);
    pane.resize(1200, 260);
    pane.show();
    QTRY_VERIFY(page->GetBrowser()->DeviceList()->topLevelItemCount() > 0);
    const int rows = page->GetBrowser()->DeviceList()->topLevelItemCount();
    // Both messages are sent with zero parameters; the unchanged row count shows the page neither
    // clears nor rescans on them.
    pane.OnAppMessage(WM_SHOW_DEVICE, 0, 0);
    pane.OnAppMessage(WM_RESET_PANES, 0, 0);
    QCOMPARE(page->GetBrowser()->DeviceList()->topLevelItemCount(), rows);
    pane.grab().save(QStringLiteral(DORVANE_BINARY_DIR "/screenshot_output_pane_device_browser.png"));
}

// QTEST_MAIN creates the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DeviceFileBrowserTest)
#include "DeviceFileBrowserTest.moc"
