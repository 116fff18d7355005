# Expat, the parser that reads every XML document from outside the plug-in, linked in statically
# so that the plug-in always runs the parser it was built and tested with:
# - Linux: Debian's libexpat.a (libexpat1-dev at the archive's newest, security-fixed version).
#   Its symbols stay inside the module (--exclude-libs): a host that carries an Expat of its own,
#   possibly another version or one built for wide characters, never has its copy called by the
#   plug-in, nor the plug-in's copy called by the host.
# - Windows: a static MinGW build from Debian's expat source package (scripts/setup-windows-deps.sh).
#   Nothing in it is marked for export, so the module still exports only its three entry points.
# - macOS: the system's libexpat; the two-level namespace binds each image's references to the
#   library it was linked with.
add_library(brackenvox_expat INTERFACE)

if(APPLE)
    find_package(EXPAT REQUIRED)
    target_link_libraries(brackenvox_expat INTERFACE EXPAT::EXPAT)
else()
    find_path(BRACKENVOX_EXPAT_INCLUDE NAMES expat.h REQUIRED)
    find_library(BRACKENVOX_EXPAT NAMES libexpat.a REQUIRED)
    target_include_directories(brackenvox_expat SYSTEM INTERFACE ${BRACKENVOX_EXPAT_INCLUDE})
    target_link_libraries(brackenvox_expat INTERFACE ${BRACKENVOX_EXPAT})
    target_compile_definitions(brackenvox_expat INTERFACE XML_STATIC)
endif()

# Keeps the static library's symbols out of a module's exported symbols (Linux).
function(brackenvox_keep_expat_private target)
    if(NOT APPLE AND NOT WIN32)
        target_link_options(${target} PRIVATE -Wl,--exclude-libs,libexpat.a)
    endif()
endfunction()
