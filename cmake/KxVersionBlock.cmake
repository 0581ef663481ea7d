# kx_embed_version_block(<target>)
# Gives an executable the version block that the original platform kept as a version resource:
# the versionblock tool builds the block from a short description at build time, and an
# assembler .incbin puts it into the ELF section ".kx_version" of the target, where
# GetFileVersionInfoW (platform/os/VersionInfo.h) reads it back from the file.
#
# The numbers come from the top-level project's version; BuildDate is the configure day (UTC,
# SOURCE_DATE_EPOCH honoured) and InternalName that day as YYYYMMDD, so the block changes
# at most once a day.
function(kx_embed_version_block target)
  string(TIMESTAMP build_date "%Y-%m-%d" UTC)
  string(TIMESTAMP build_number "%Y%m%d" UTC)
  set(major ${CMAKE_PROJECT_VERSION_MAJOR})
  set(minor ${CMAKE_PROJECT_VERSION_MINOR})
  set(patch ${CMAKE_PROJECT_VERSION_PATCH})
  set(tweak ${CMAKE_PROJECT_VERSION_TWEAK})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_version)
  set(description ${dir}/version.txt)
  set(block ${dir}/version.bin)
  set(section_source ${dir}/version_section.c)

  # file(CONFIGURE) rewrites only on a change, so the block is rebuilt only when it must be.
  file(CONFIGURE OUTPUT ${description} CONTENT "# The version block of ${target}.
translation 0409 04b0
file-version ${major} ${minor} ${patch} ${tweak}
product-version ${major} ${minor} 0 0
string ProductName ${CMAKE_PROJECT_NAME}
string ProductVersion ${major}, ${minor}
string FileDescription ${CMAKE_PROJECT_NAME}
string FileVersion ${major}, ${minor}, ${patch}, ${tweak}
string BuildDate ${build_date}
string InternalName ${build_number}
")
  add_custom_command(OUTPUT ${block}
    COMMAND versionblock ${description} ${block}
    DEPENDS versionblock ${description}
    COMMENT "Building the version block of ${target}"
    VERBATIM)
  # "a": allocated, like any read-only data, so strip keeps it.
  file(CONFIGURE OUTPUT ${section_source} CONTENT "/* Generated: the version block of ${target}. */
__asm__(\".pushsection .kx_version,\\\"a\\\"\\n\"
        \".incbin \\\"${block}\\\"\\n\"
        \".popsection\\n\");
")
  set_source_files_properties(${section_source} PROPERTIES OBJECT_DEPENDS ${block})
  target_sources(${target} PRIVATE ${section_source} ${block})
endfunction()
