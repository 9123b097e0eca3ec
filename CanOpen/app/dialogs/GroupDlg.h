#pragma once
// "Group Properties": the name and the description of one group. OK refuses
// an empty name and otherwise writes both to the group and marks it
// configured; Cancel changes nothing.
#include <QDialog>
#include <string>

#include "DataExchangeBinder.h"

class CCanGroup;
class QLineEdit;
class QPlainTextEdit;

class CGroupDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGroupDlg(CCanGroup* group, QWidget* parent = nullptr);

    void accept() override;

    QLineEdit* NameEdit() const { return m_nameEdit; }
    QPlainTextEdit* DescriptionEdit() const { return m_descriptionEdit; }

private:
    void DoDataExchange(CDataExchange& dx);

    CCanGroup* m_group;
    std::string m_name;
    std::string m_description;
    DataExchangeBinder m_binder;
    QLineEdit* m_nameEdit;
    QPlainTextEdit* m_descriptionEdit;
};

// The opener the diagram uses: runs the dialog for group and returns whether
// the group was changed.
bool RunGroupPropertiesDialog(CCanGroup& group, bool newGroup);
