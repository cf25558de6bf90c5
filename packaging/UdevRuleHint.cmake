# Run by `cmake --install` after the udev rule was copied: tells how to make it take effect, and where
# it must go when the install prefix is not one udev reads rules from. Quiet for package builds.
if(NOT "$ENV{DESTDIR}" STREQUAL "" OR CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
  return()
endif()
if(IS_ABSOLUTE "${VOLTARIS_UDEV_RULES_DIR}")
  set(rules_dir "${VOLTARIS_UDEV_RULES_DIR}")
else()
  set(rules_dir "${CMAKE_INSTALL_PREFIX}/${VOLTARIS_UDEV_RULES_DIR}")
endif()
set(apply "udevadm control --reload-rules && udevadm trigger --subsystem-match=hidraw, then plug the sub board in again")
if(rules_dir MATCHES "^(/usr)?/lib/udev/rules\\.d/?$" OR rules_dir MATCHES "^/etc/udev/rules\\.d/?$")
  message(STATUS "Sub board access: the udev rule takes effect after (as root): ${apply}")
else()
  message(STATUS "Sub board access: udev does not read ${rules_dir}. As root: "
                 "cp ${rules_dir}/70-voltaris.rules /etc/udev/rules.d/ && ${apply}")
endif()
