#pragma once
// The mounts the driver knows, by the 4-character code ":MountInfo#" answers.

namespace tolvane {

struct MountModel {
    const char* code;
    const char* displayName;
};

inline constexpr MountModel MountModels[] = {
    {"0030", "iEQ30 Pro"}, {"0026", "CEM26"},    {"0027", "CEM26-EC"},    {"0028", "GEM28"},
    {"0029", "GEM28-EC"},  {"0070", "CEM70(G)"}, {"0071", "CEM70(G)-EC"}, {"0060", "CEM60"},
    {"0061", "CEM60-EC"},  {"0120", "CEM120"},   {"0121", "CEM120-EC"},   {"0122", "CEM120-EC2"},
};

// What a mount missing from the table links as.
inline constexpr MountModel UnsupportedMount = {"9999", "Unsupported Mount"};

}  // namespace tolvane
