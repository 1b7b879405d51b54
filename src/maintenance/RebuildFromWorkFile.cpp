#include "maintenance/RebuildFromWorkFile.h"

#include <string>

#include "base/Tables.h"
#include "maintenance/LocatedRecord.h"
#include "platform/files/Disk.h"
#include "recovery/RecordStep.h"
#include "recovery/RunStep.h"

namespace kdl {

namespace {

constexpr int Active = LocatedActiveChannel;
constexpr int Work = LocatedWorkChannel;

// Copies every record from one channel to the other, each read and each write a step. Records
// travel whole, however long their lines.
void CopyRecords(Program& program, Platform& io, int from, LocationCode readStep, int to,
                 LocationCode writeStep) {
  TitleRecord record;
  while (ReadRecordStep(program, io, {readStep, from}, record)) {
    RunStep(program, io, writeStep, [&] { io.disk.CopyRecord(from, to, record); });
  }
}

}  // namespace

void RebuildFromWorkFile(Program& program, Platform& io) {
  // The LocatedRecord is given up however the rebuild ends.
  program.titleLocated = false;
  const std::string active(program.ActiveFileName());

  CopyRecords(program, io, Active, LocationCode::RebuildReadActive, Work,
              LocationCode::RebuildWriteWork);
  RunStep(program, io, LocationCode::RebuildFinishWork, [&] { io.disk.Commit(Work); });
  io.disk.CloseAll();

  RunStep(program, io, LocationCode::RebuildOpenWorkAndActive, [&] {
    io.disk.Open(Work, WorkFileName, OpenMode::Read);
    io.disk.Open(Active, active, OpenMode::Replace);
  });
  CopyRecords(program, io, Work, LocationCode::RebuildReadWork, Active,
              LocationCode::RebuildWriteActive);
  RunStep(program, io, LocationCode::RebuildReplaceActive, [&] { io.disk.Commit(Active); });
  io.disk.CloseAll();
}

}  // namespace kdl
