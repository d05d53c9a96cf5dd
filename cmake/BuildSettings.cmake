# The publisher's hosts and the installed version are build settings. The defaults play
# against the bundled simulator on loopback; a packager passes the real values with -D.
set(VEK_CLIENT_HOST "127.0.0.1:18401" CACHE STRING "Client host, with optional :port")
set(VEK_COMMUNITY_HOST "127.0.0.2:18401" CACHE STRING "Community host, with optional :port")
set(VEK_PORTAL_HOST "127.0.0.3:18401" CACHE STRING "Portal host, with optional :port")
set(VEK_EXTERNAL_LOGIN_HOST "127.0.0.4:18401" CACHE STRING "External-login host, with optional :port")
set(VEK_ALLOWED_DOMAINS "127.0.0.1;127.0.0.2;127.0.0.3" CACHE STRING "The three allowed domains, ;-separated")
set(VEK_NETWORK_CHECK_URL "http://127.0.0.1:18401/" CACHE STRING "Well-known address of the network check")
set(VEK_PACKAGE_MAINTAINER "Vektra launcher developers <vek@localhost>" CACHE STRING
    "Maintainer field of the Debian package")

# The "vekVer" scale: major.minor.build.revision as major*10^7 + minor*10^5 + build*10^3 +
# revision, one decimal group per part, so that integer order is version order and the top,
# 213.99.99.999, fits a signed 32-bit integer. launcher/app/VersionScale.cpp maps the same way.
function(vek_version_on_scale dotted out)
    if(NOT dotted MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
        message(FATAL_ERROR "'${dotted}' is no version of four dotted numbers")
    endif()
    set(parts ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
    set(largest 213 99 99 999)
    set(weights 10000000 100000 1000 1)
    set(value 0)
    foreach(group IN ZIP_LISTS parts largest weights)
        if(group_0 GREATER group_1)
            message(FATAL_ERROR "'${dotted}' has a part above ${group_1}, off the version scale")
        endif()
        math(EXPR value "${value} + ${group_0} * ${group_2}")
    endforeach()
    set(${out} ${value} PARENT_SCOPE)
endfunction()

# The dotted version of a number on the scale.
function(vek_version_dotted value out)
    if(NOT value MATCHES "^[0-9]+$" OR value GREATER 2139999999)
        message(FATAL_ERROR "${value} is off the version scale (0 to 2139999999, 213.99.99.999)")
    endif()
    math(EXPR major "${value} / 10000000")
    math(EXPR minor "${value} / 100000 % 100")
    math(EXPR build "${value} / 1000 % 100")
    math(EXPR revision "${value} % 1000")
    set(${out} "${major}.${minor}.${build}.${revision}" PARENT_SCOPE)
endfunction()

vek_version_on_scale("${PROJECT_VERSION}" _vek_product_on_scale)
# A build tree configured before the scale had its groups holds the old default, the digits run
# together (3013), under the old help text; against the simulator's 30001003 every start would
# hand over to the updater, so it gives way to the new default. A value passed by hand is kept.
get_property(_vek_version_help CACHE VEK_INSTALLED_VERSION PROPERTY HELPSTRING)
if("$CACHE{VEK_INSTALLED_VERSION}" STREQUAL "3013" AND
   _vek_version_help STREQUAL "What Version::getVersion() returns (the vekVer scale)")
    unset(VEK_INSTALLED_VERSION CACHE)
endif()
set(VEK_INSTALLED_VERSION "${_vek_product_on_scale}" CACHE STRING
    "What Version::getVersion() returns: the product version on the vekVer scale")
# The default is the demo key of tools/package-builder, whose private seed is committed: a real
# build passes the publisher's key, or anyone can sign a package it installs.
set(VEK_UPDATE_PUBLIC_KEY "eb391764248bdb0b51cdbe644b51336373600eb30c5ddc63d37960e684d7b530" CACHE STRING
    "Raw Ed25519 public key packages must be signed with, 64 hexadecimal digits")

list(LENGTH VEK_ALLOWED_DOMAINS _vek_domain_count)
if(NOT _vek_domain_count EQUAL 3)
    message(FATAL_ERROR "VEK_ALLOWED_DOMAINS must name exactly three domains, got '${VEK_ALLOWED_DOMAINS}'")
endif()
# Refuses a number off the scale.
vek_version_dotted("${VEK_INSTALLED_VERSION}" _vek_installed_dotted)
string(LENGTH "${VEK_UPDATE_PUBLIC_KEY}" _vek_key_length)
if(NOT VEK_UPDATE_PUBLIC_KEY MATCHES "^[0-9a-fA-F]+$" OR NOT _vek_key_length EQUAL 64)
    message(FATAL_ERROR "VEK_UPDATE_PUBLIC_KEY must be 64 hexadecimal digits, got '${VEK_UPDATE_PUBLIC_KEY}'")
endif()
list(GET VEK_ALLOWED_DOMAINS 0 VEK_ALLOWED_DOMAIN_1)
list(GET VEK_ALLOWED_DOMAINS 1 VEK_ALLOWED_DOMAIN_2)
list(GET VEK_ALLOWED_DOMAINS 2 VEK_ALLOWED_DOMAIN_3)

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in
    ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
add_library(build_settings INTERFACE)
target_include_directories(build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
