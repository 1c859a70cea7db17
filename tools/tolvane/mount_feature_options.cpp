#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "tools/tolvane/argument_checks.h"
#include "tools/tolvane/echoed_argument.h"
#include "tools/tolvane/mount_feature_request.h"
#include "tools/tolvane/request.h"
#include "tools/tolvane/word_completion.h"

namespace tolvane::cli {
namespace {

struct FeatureSubcommand {
    const char* parent;  // null: a subcommand of its own
    const char* name;
    const char* description;
    MountFeature feature;
};

constexpr FeatureSubcommand FeatureSubcommands[] = {
    {"zero", "search", "Search for the mechanical zero position (confirms it for this link)",
     MountFeature::ZeroSearch},
    {"zero", "goto", "Go to the zero position", MountFeature::ZeroGoto},
    {"zero", "confirm", "Vouch that the mount stands at its zero position",
     MountFeature::ZeroConfirm},
    {nullptr, "flats", "Point straight up to take flats; tracking stops", MountFeature::Flats},
    {nullptr, "readiness", "The status panel's checks and its verdict (\"Good to Slew\")",
     MountFeature::Readiness},
    {"push", "time", "Send the computer's daylight saving, UTC offset, date and time",
     MountFeature::PushTime},
    {"push", "site", "Send the site (--site, or the stored one)", MountFeature::PushSite},
};

// A whole number of degrees within low..high.
Checked<int> readWholeDegrees(const std::string& text, const char* what, int low, int high) {
    Checked<int> checked;
    const auto number = readRate(text, what);
    if (!number.ok() || number.value != std::floor(number.value) || number.value < low ||
        number.value > high) {
        checked.problem = std::string(what) + " " + echoed(text) +
                          " is not a whole number of degrees from " + std::to_string(low) + " to " +
                          std::to_string(high);
        return checked;
    }
    checked.value = static_cast<int>(number.value);
    return checked;
}

}  // namespace

void defineMountFeatureSubcommands(CLI::App& app, Request& request, ValueWords& words) {
    MountFeatureRequest& feature = request.feature;
    const auto chosen = [&request](MountFeature which) {
        return [&request, which] {
            request.subcommand = Subcommand::MountFeature;
            request.feature.feature = which;
        };
    };
    CLI::App* zero = app.add_subcommand("zero", "The mount's zero position: search, goto, confirm");
    CLI::App* push =
        app.add_subcommand("push", "Send the computer's time, or the site, to the mount now");
    zero->require_subcommand(1);
    push->require_subcommand(1);
    for (const FeatureSubcommand& entry : FeatureSubcommands) {
        CLI::App* parent = entry.parent == nullptr ? &app : entry.parent[0] == 'z' ? zero : push;
        parent->add_subcommand(entry.name, entry.description)->callback(chosen(entry.feature));
    }

    CLI::App* park = app.add_subcommand(
        "park-position", "Show the mount's park position, or set it: AZ ALT in degrees");
    park->add_option("AZ", feature.firstText, "azimuth, degrees 0 to 360");
    park->add_option("ALT", feature.secondText, "altitude, degrees 0 to 90");
    park->callback(chosen(MountFeature::ParkPosition));

    CLI::App* limit = app.add_subcommand(
        "altitude-limit", "Show the altitude below which the mount refuses slews, or set it");
    limit->add_option("DEGREES", feature.firstText, "whole degrees, -89 to 89");
    limit->callback(chosen(MountFeature::AltitudeLimit));

    CLI::App* meridian = app.add_subcommand(
        "meridian", "Show what the mount does past the meridian, or set it: stop|flip DEGREES");
    words.offer(meridian->add_option("TREATMENT", feature.firstText, "stop or flip"),
                std::vector<std::string>(std::begin(MeridianTreatments),
                                         std::end(MeridianTreatments)));
    meridian->add_option("DEGREES", feature.secondText, "whole degrees past the meridian, 0 to 99");
    meridian->callback(chosen(MountFeature::Meridian));
}

std::string mountFeatureProblem(MountFeatureRequest& request) {
    request.change = !request.firstText.empty() || !request.secondText.empty();
    if (!request.change) return "";
    switch (request.feature) {
    case MountFeature::ParkPosition: {
        const auto azimuth = readRate(request.firstText, "azimuth");
        const auto altitude = readRate(request.secondText, "altitude");
        if (request.secondText.empty()) return "park-position takes both AZ and ALT, or neither";
        if (!azimuth.ok() || azimuth.value < 0.0 || azimuth.value > 360.0)
            return "azimuth " + echoed(request.firstText) + " is not a number of degrees from 0 to 360";
        if (!altitude.ok() || altitude.value < 0.0 || altitude.value > 90.0)
            return "altitude " + echoed(request.secondText) + " is not a number of degrees from 0 to 90";
        request.azimuthDegrees = azimuth.value;
        request.altitudeDegrees = altitude.value;
        return "";
    }
    case MountFeature::AltitudeLimit: {
        const auto degrees = readWholeDegrees(request.firstText, "altitude limit", -89, 89);
        if (!degrees.ok()) return degrees.problem;
        request.degrees = degrees.value;
        return "";
    }
    case MountFeature::Meridian: {
        const auto* const named = std::find(std::begin(MeridianTreatments),
                                            std::end(MeridianTreatments), request.firstText);
        if (named == std::end(MeridianTreatments))
            return "meridian takes stop or flip, not " + quotedEcho(request.firstText);
        if (request.secondText.empty())
            return "meridian " + request.firstText + " needs DEGREES past the meridian";
        const auto degrees =
            readWholeDegrees(request.secondText, "degrees past the meridian", 0, 99);
        if (!degrees.ok()) return degrees.problem;
        request.treatment = static_cast<int>(named - std::begin(MeridianTreatments));
        request.degrees = degrees.value;
        return "";
    }
    default:
        return "";
    }
}

}  // namespace tolvane::cli
