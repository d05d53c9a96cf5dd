# The publisher's hosts and the installed version are build settings. The defaults play
# against the bundled simulator on loopback; a packager passes the real values with -D.
set(VEK_CLIENT_HOST "127.0.0.1:18401" CACHE STRING "Client host, with optional :port")
set(VEK_COMMUNITY_HOST "127.0.0.2:18401" CACHE STRING "Community host, with optional :port")
set(VEK_PORTAL_HOST "127.0.0.3:18401" CACHE STRING "Portal host, with optional :port")
set(VEK_EXTERNAL_LOGIN_HOST "127.0.0.4:18401" CACHE STRING "External-login host, with optional :port")
set(VEK_ALLOWED_DOMAINS "127.0.0.1;127.0.0.2;127.0.0.3" CACHE STRING "The three allowed domains, ;-separated")
set(VEK_NETWORK_CHECK_URL "http://127.0.0.1:18401/" CACHE STRING "Well-known address of the network check")
set(VEK_INSTALLED_VERSION "3013" CACHE STRING "What Version::getVersion() returns (the vekVer scale)")
# The default is the demo key of tools/package-builder, whose private seed is committed: a real
# build passes the publisher's key, or anyone can sign a package it installs.
set(VEK_UPDATE_PUBLIC_KEY "eb391764248bdb0b51cdbe644b51336373600eb30c5ddc63d37960e684d7b530" CACHE STRING
    "Raw Ed25519 public key packages must be signed with, 64 hexadecimal digits")

list(LENGTH VEK_ALLOWED_DOMAINS _vek_domain_count)
if(NOT _vek_domain_count EQUAL 3)
    message(FATAL_ERROR "VEK_ALLOWED_DOMAINS must name exactly three domains, got '${VEK_ALLOWED_DOMAINS}'")
endif()
if(NOT VEK_INSTALLED_VERSION MATCHES "^-?[0-9]+$")
    message(FATAL_ERROR "VEK_INSTALLED_VERSION must be a decimal integer, got '${VEK_INSTALLED_VERSION}'")
endif()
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
