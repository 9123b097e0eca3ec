#pragma once
// "Node Properties": a device's name, node id, EDS file and picture, with the
// main facts of the chosen EDS file. OK writes them to the device and reads
// the EDS file when it changed; a failed read keeps the dialog open with OK
// disabled, so that it can only be cancelled.
#include <QDialog>
#include <QLineEdit>
#include <string>

#include "DataExchangeBinder.h"
#include "EdsInfo.h"

class CCanDevice;
class CCanOpen3Model;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

// The EDS field: a read-only edit whose browse button asks the dialog to open
// the repository browser instead of a file dialog.
class CDeviceTypeBrowser : public QLineEdit {
    Q_OBJECT
public:
    explicit CDeviceTypeBrowser(QWidget* parent = nullptr);
    QToolButton* BrowseButton() const { return m_button; }
    // What the browse button does: asks for a file name and shows it when
    // one was chosen.
    void Browse();

signals:
    // Handled by the dialog; sets chosen to true and fileName to the chosen
    // file's name when the user chose one.
    void BrowseEds(std::string* fileName, bool* chosen);

private:
    QToolButton* m_button;
};

class CNodePropDlg : public QDialog {
    Q_OBJECT
public:
    // deviceFile: the file chosen in the device browser for a device being
    // placed (the dialog starts from it; the device's node id becomes 0), or
    // null. model: the network the device belongs to or is placed in.
    CNodePropDlg(CCanDevice* device, CCanOpen3Model* model, const __eds_info__* deviceFile,
                 QWidget* parent = nullptr);

    void accept() override;
    // The device's EDS was read again on OK (its dictionary and PDOs are new).
    bool EdsReplaced() const { return m_edsReplaced; }

    // Runs the repository browser for the EDS field; the file name of the
    // chosen file, or nothing when cancelled.
    bool BrowseForEds(std::string& fileName);

    QLineEdit* NameEdit() const { return m_nameEdit; }
    QComboBox* NodeIdList() const { return m_nodeIds; }
    CDeviceTypeBrowser* EdsField() const { return m_edsField; }
    QLineEdit* PictureField() const { return m_pictureField; }
    QTreeWidget* InfoList() const { return m_infoList; }
    QPlainTextEdit* CommentEdit() const { return m_commentEdit; }
    QPushButton* OkButton() const { return m_ok; }
    const std::string& SelectedEdsPath() const { return m_selectedEdsPath; }

private:
    void InitControls();
    void ShowDeviceFile(const __eds_info__& record);
    void FillFacts(const __eds_info__& record);
    void DoDataExchange(CDataExchange& dx);
    void UpdateOk(bool edsChosen);
    void BrowsePicture();
    void ShowLog();

    CCanDevice* m_device;
    CCanOpen3Model* m_model;
    __eds_info__ m_deviceFile;
    std::string m_name;
    std::string m_dialogText1;
    std::string m_dialogText2;
    std::string m_comment;
    int m_nodeIdIndex = -1;
    std::string m_selectedEdsPath;
    bool m_edsReplaced = false;

    DataExchangeBinder m_binder;
    QLineEdit* m_nameEdit;
    QComboBox* m_nodeIds;
    CDeviceTypeBrowser* m_edsField;
    QLineEdit* m_pictureField;
    QTreeWidget* m_infoList;
    QPlainTextEdit* m_commentEdit;
    QPushButton* m_ok;
};

// The opener the diagram uses for New Node and "&Device info...": whether the
// user confirmed and the device was changed. A device already in the network
// whose EDS was read again is announced to the panes and views.
bool RunNodePropertiesDialog(CCanDevice& device, CCanOpen3Model& model, bool newNode,
                             const __eds_info__* deviceFile);
