# Removes what an install put in place, as its manifest lists it, then the directories of ours
# (share/xmas93, share/doc/xmas93 and what is under them) that are left empty; the shared
# directories (bin, the man and icon folders) stay. The manifest names the installed paths
# without DESTDIR, so an install staged under DESTDIR is removed with the same DESTDIR.
#   [DESTDIR=stage] cmake -DMANIFEST=build/install_manifest.txt -P uninstall.cmake
if(NOT MANIFEST)
  message(FATAL_ERROR "name the install manifest: cmake -DMANIFEST=BUILD/install_manifest.txt -P uninstall.cmake")
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: ${MANIFEST} does not exist (an install from this build writes it)")
endif()
file(STRINGS "${MANIFEST}" files ENCODING UTF-8)  # the data set has names beyond ASCII
set(root "$ENV{DESTDIR}")

set(failed "")
set(removed 0)
set(dirs "")
foreach(file IN LISTS files)
  set(path "${root}${file}")
  get_filename_component(dir "${file}" DIRECTORY)
  if(NOT IS_SYMLINK "${path}" AND NOT EXISTS "${path}")
    message(STATUS "Already gone: ${path}")
    list(APPEND dirs "${dir}")
    continue()
  endif()
  file(REMOVE "${path}")
  if(IS_SYMLINK "${path}" OR EXISTS "${path}")
    list(APPEND failed "${path}")
  else()
    message(STATUS "Removed: ${path}")
    math(EXPR removed "${removed} + 1")
    list(APPEND dirs "${dir}")
  endif()
endforeach()

# Each directory of ours (one named xmas93, or inside one, as the manifest names it) that held a
# listed file, then its parents of ours, while they are empty.
list(REMOVE_DUPLICATES dirs)
foreach(dir IN LISTS dirs)
  while(dir MATCHES "/xmas93(/|$)" AND IS_DIRECTORY "${root}${dir}")
    file(GLOB left LIST_DIRECTORIES true "${root}${dir}/*" "${root}${dir}/.*")
    if(left)
      break()
    endif()
    file(REMOVE_RECURSE "${root}${dir}")  # empty: the directory alone
    message(STATUS "Removed: ${root}${dir}/")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()

if(failed)
  string(REPLACE ";" "\n  " failed "${failed}")
  message(FATAL_ERROR "could not remove (as root: sudo make uninstall):\n  ${failed}")
endif()
message(STATUS "Uninstalled: ${removed} files")
