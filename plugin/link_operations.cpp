// Link and device identity: not built yet. Every operation here fails; none pretends to work.
#include "plugin/guarded_call.h"

namespace tolvane {

int X2Mount::openLink() { return result::CommandFailed; }
int X2Mount::closeLink() { return result::Ok; }
bool X2Mount::queryLinked() const { return false; }
void X2Mount::reportDeviceName(TextOutInterface& sink) { sink.setText("Not connected1"); }
void X2Mount::reportDeviceTitle(TextOutInterface& sink) { sink.setText(""); }
void X2Mount::reportDescription(TextOutInterface& sink) { sink.setText(""); }
void X2Mount::reportFirmware(TextOutInterface& sink) { sink.setText("Not connected"); }
void X2Mount::reportModel(TextOutInterface& sink) { sink.setText("Not connected"); }
double X2Mount::reportDriverVersion() { return 0.0; }
bool X2Mount::queryNeedsRefraction() { return guardedAnswer([] { return false; }); }

}  // namespace tolvane
