#pragma once

#define OSTREL_EXPORT __attribute__((visibility("default")))

class OSTREL_EXPORT Version {
public:
    // The installed version on the scale of the remote "vekVer": the dotted product
    // version with its dots removed (3.0.1.3 is 3013).
    static int getVersion();
};
