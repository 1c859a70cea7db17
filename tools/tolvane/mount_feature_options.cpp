/*
 * Declares the mount features as subcommands and later checks the values typed for them. During
 * parsing the callbacks record which feature was chosen, and the values land as plain text in two
 * fields shared by all subcommands. mountFeatureProblem must run after that: it decides between
 * showing and changing, and turns the text into checked numbers. It needs the chosen feature to
 * know how to read the text.
 */
#include <CLI/CLI.hpp>

#include <iterator>

#include "host/mount_feature_values.h"
#include "tools/tolvane/echoed_argument.h"
#include "tools/tolvane/mount_feature_request.h"
#include "tools/tolvane/request.h"
#include "tools/tolvane/word_completion.h"

namespace tolvane::cli {
namespace {

// Describes a subcommand that takes no values; those with values are declared one by one further
// down.
struct FeatureSubcommand {
    const char* parent;  // null: a subcommand of its own
    const char* name;
    const char* description;
    MountFeature feature;
};

// The parent word is matched by its first letter alone when these rows are registered.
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

}  // namespace

// The options and callbacks keep references into request, so it must outlive the parsing of app.
void defineMountFeatureSubcommands(CLI::App& app, Request& request, ValueWords& words) {
    MountFeatureRequest& feature = request.feature;
    // Makes the callback for one feature. The feature is copied into it, because the parameter is
    // gone by the time parsing runs the callback; the request is shared by reference.
    const auto chosen = [&request](MountFeature which) {
        return [&request, which] {
            request.subcommand = Subcommand::MountFeature;
            request.feature.feature = which;
        };
    };
    CLI::App* zero = app.add_subcommand("zero", "The mount's zero position: search, goto, confirm");
    CLI::App* push =
        app.add_subcommand("push", "Send the computer's time, or the site, to the mount now");
    // Exactly one of the nested commands must follow, so a bare zero or push is refused by the
    // parser.
    zero->require_subcommand(1);
    push->require_subcommand(1);
    for (const FeatureSubcommand& entry : FeatureSubcommands) {
        // Null goes to the app itself, a first letter z to zero, and anything else to push. A row
        // with a third parent would land under push unless this choice is extended.
        CLI::App* parent = entry.parent == nullptr ? &app : entry.parent[0] == 'z' ? zero : push;
        parent->add_subcommand(entry.name, entry.description)->callback(chosen(entry.feature));
    }

    CLI::App* park = app.add_subcommand(
        "park-position", "Show the mount's park position, or set it: AZ ALT in degrees");
    // Neither value is required, and both are kept as text: an empty string then means not given,
    // which a number could not express.
    park->add_option("AZ", feature.firstText,
                     "azimuth, degrees " + host::rangeText(host::ParkAzimuthRange));
    park->add_option("ALT", feature.secondText,
                     "altitude, degrees " + host::rangeText(host::ParkAltitudeRange));
    park->callback(chosen(MountFeature::ParkPosition));

    CLI::App* limit = app.add_subcommand(
        "altitude-limit", "Show the altitude below which the mount refuses slews, or set it");
    // Uses the same first text as AZ above; the chosen feature tells later which meaning it has.
    limit->add_option("DEGREES", feature.firstText,
                      "whole degrees, " + host::rangeText(host::AltitudeLimitRange));
    limit->callback(chosen(MountFeature::AltitudeLimit));

    CLI::App* meridian = app.add_subcommand(
        "meridian", "Show what the mount does past the meridian, or set it: stop|flip DEGREES");
    // The names offered for completion come from the same table the report uses to name a
    // treatment.
    words.offer(meridian->add_option("TREATMENT", feature.firstText, "stop or flip"),
                std::vector<std::string>(std::begin(host::MeridianTreatmentNames),
                                         std::end(host::MeridianTreatmentNames)));
    meridian->add_option("DEGREES", feature.secondText,
                         "whole degrees past the meridian, " +
                             host::rangeText(host::PastMeridianRange));
    meridian->callback(chosen(MountFeature::Meridian));
}

std::string mountFeatureProblem(MountFeatureRequest& request) {
    // Either text makes this a change. With both empty the command just shows the present value,
    // and there is nothing to check.
    request.change = !request.firstText.empty() || !request.secondText.empty();
    if (!request.change) return "";
    switch (request.feature) {
    case MountFeature::ParkPosition: {
        // Positional values fill in order, so park-position 90 sets AZ and leaves ALT empty.
        if (request.secondText.empty()) return "park-position takes both AZ and ALT, or neither";
        host::ParkPosition position;
        std::string problem =
            host::readParkPosition(request.firstText, request.secondText, position, echoed);
        // Copied even when there is a problem, so the numbers count only if the returned text is
        // empty.
        request.azimuthDegrees = position.azimuthDegrees;
        request.altitudeDegrees = position.altitudeDegrees;
        return problem;
    }
    case MountFeature::AltitudeLimit:
        return host::readAltitudeLimit(request.firstText, request.degrees, echoed);
    case MountFeature::Meridian: {
        host::MeridianTreatment meridian;
        // A treatment without its degrees is asked for them; any other fault is named.
        const std::string problem = host::readMeridianTreatment(
            request.firstText, request.secondText.empty() ? "0" : request.secondText, meridian,
            echoed);
        // Missing degrees were read as 0 so that the treatment word is still checked: meridian
        // flip gets this sentence, while a misspelt treatment gets its own.
        if (problem.empty() && request.secondText.empty())
            return "meridian " + request.firstText + " needs DEGREES past the meridian";
        request.treatment = meridian.treatment;
        request.degrees = meridian.degreesPastMeridian;
        return problem;
    }
    default:
        return "";
    }
}

}  // namespace tolvane::cli
