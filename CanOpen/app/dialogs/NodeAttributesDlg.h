#pragma once
// "Object attributes": one dictionary entry's name, object, data and access
// type, default value and limits. OK writes them into the entry; Cancel
// writes nothing.
#include <QDialog>

#include "DataExchangeBinder.h"
#include "ObjectAttributes.h"

class CObjDictNode;

class NodeAttributesDlg : public QDialog {
    Q_OBJECT
public:
    explicit NodeAttributesDlg(CObjDictNode* entry, QWidget* parent = nullptr);

    void accept() override;
    // Whether OK wrote the entry.
    bool Written() const { return m_written; }
    DataExchangeBinder& Fields() { return m_binder; }

private:
    ObjectAttributesForm m_form;
    DataExchangeBinder m_binder;
    bool m_written = false;
};
