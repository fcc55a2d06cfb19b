# Run at build time (cmake -P) before the front end is built: installs its
# packages from the lock file (npm ci) when they are missing or older than the
# lock file, and otherwise does nothing. Stops with what to run by hand when
# the install fails (no network, no registry).
#
#   cmake -DNPM=<npm> -DWEB_DIR=<web folder> -P web_packages.cmake
set(installed ${WEB_DIR}/node_modules/.package-lock.json)
set(lock ${WEB_DIR}/package-lock.json)

if(EXISTS ${installed} AND EXISTS ${WEB_DIR}/node_modules/.bin/vite AND NOT ${lock} IS_NEWER_THAN ${installed})
  return()
endif()

message(STATUS "Installing the front end's packages: npm ci in ${WEB_DIR}")
execute_process(
  COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${WEB_DIR}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR
    "The front end's packages could not be installed (npm ci in ${WEB_DIR} failed).\n"
    "Run this with access to the npm registry, then build again:\n"
    "  cd ${WEB_DIR} && npm ci\n"
    "(scripts/install-deps.sh installs every package the build needs.)")
endif()
