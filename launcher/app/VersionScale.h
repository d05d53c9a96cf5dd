#pragma once

#include <QStringView>

// The scale on which the installed version and the publisher's "vekVer" are compared as plain
// integers: major.minor.build.revision becomes major×10^7 + minor×10^5 + build×10^3 + revision
// (3.0.1.3 is 30001003). Each part keeps a decimal group of its own, so integer order is version
// order, which joining the digits is not (3.0.1.10 would read 30110, above 3.1.0.0's 3100), and
// the top, 213.99.99.999, still fits a signed 32-bit integer.
enum class VersionScaleStatus {
    OnScale,
    NotFourParts,    // not four runs of decimal digits joined by dots
    PartOutOfRange,  // major above 213, minor or build above 99, revision above 999
};

struct ScaledVersion {
    VersionScaleStatus status = VersionScaleStatus::NotFourParts;
    qint32 value = 0;  // 0 unless on the scale
    bool ok() const { return status == VersionScaleStatus::OnScale; }
};

ScaledVersion VersionOnScale(QStringView dotted);
