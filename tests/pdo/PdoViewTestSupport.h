#pragma once
// What the PDO view tests share: a twelve-device network from the sample
// library, the screenshot folder, and the window point of a matrix crossing.
#include <QDir>
#include <QPoint>
#include <QString>

#include "GridViewEx.h"
#include "LogView.h"
#include "SampleNetwork.h"

namespace pdoviews {

// A PLC master on node 1 and eleven slaves of every sample kind; the first
// transmit PDO of each digital module (nodes 5 and 10) is connected with the
// first receive PDO of the analog module after it, as a loaded project holds
// it: COB-IDs valid and equal, partners found.
inline void BuildTwelveDevices(CCanOpen3Model& model)
{
    CCanDevice* plc = samplenet::AddDevice(model, "TARN_PLC_M1.eds", 1, nullptr);
    model.SetMasterDevice(plc);
    for (int node = 2; node <= 12; ++node) samplenet::AddDevice(model, samplenet::kSlaveFiles[node % 5], node, nullptr);
    samplenet::ConnectFirstPdos(*model.FindDevice(5), *model.FindDevice(6), 0x185);
    samplenet::ConnectFirstPdos(*model.FindDevice(10), *model.FindDevice(11), 0x18A);
    for (CCanDevice* device : model.GetDevices()) device->RelinkPdoPartners();
    GetLogView().Flush();
}

inline QString ScreenshotPath(const QString& name)
{
    QDir().mkpath(QStringLiteral(DORVANE_BINARY_DIR "/screenshots"));
    return QStringLiteral(DORVANE_BINARY_DIR "/screenshots/") + name;
}

// The window point of the centre of a crossing.
inline QPoint Centre(const CGridViewEx& view, const QSTableCell* row, const QSTableCell* column)
{
    const QPoint scroll = view.GetScrollPosition();
    return {(column->GetRect().left + column->GetRect().right) / 2 - scroll.x(),
            (row->GetRect().top + row->GetRect().bottom) / 2 - scroll.y()};
}

}  // namespace pdoviews
