#pragma once

#define OSTREL_EXPORT __attribute__((visibility("default")))

class OSTREL_EXPORT Version {
public:
    // The installed version on the scale of the remote "vekVer": the dotted product version
    // with a decimal group per part, major×10^7 + minor×10^5 + build×10^3 + revision
    // (3.0.1.3 is 30001003).
    static int getVersion();
};
