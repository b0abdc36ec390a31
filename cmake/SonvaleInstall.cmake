# The installed layout of the privileged pieces. Everything here is installed
# by root (`cmake --install build`, run by scripts/run) and so ends up owned
# by root; the helper refuses to run a program whose file or folders are not.
#
#   <prefix>/libexec/corvane/                 privileged programs (the network helper)
#   <prefix>/libexec/corvane/host/<Mac path>  stand-ins, e.g. .../host/usr/sbin/networksetup
#   /usr/share/polkit-1/actions/<id>.policy   one polkit action per privileged program
#
# The paths are compiled into the programs that use them, so they hold only
# for the prefix the build was configured with.

set(SONVALE_LIBEXEC_DIR "${CMAKE_INSTALL_PREFIX}/libexec/corvane")
set(SONVALE_INSTALLED_HOST_ROOT "${SONVALE_LIBEXEC_DIR}/host")
# polkitd reads actions only from here, whatever the prefix.
set(SONVALE_POLKIT_ACTIONS_DIR "/usr/share/polkit-1/actions" CACHE PATH "Folder polkitd reads actions from")

# Folders the install creates: root-owned and writable by root only, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(SONVALE_PROGRAM_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Installs a program target into dir (an absolute path) with root-only write bits.
function(sonvale_install_program target dir)
  install(TARGETS ${target} RUNTIME DESTINATION "${dir}" PERMISSIONS ${SONVALE_PROGRAM_PERMISSIONS})
endfunction()

# A polkit action of our own for one installed program, so pkexec shows our
# message and may start exactly that program:
#   sonvale_add_polkit_action(<action id> <installed program path> "<message>")
# The message is plain text (no XML markup). Administrators are asked every
# time (auth_admin): the program itself lives as long as the rights should.
function(sonvale_add_polkit_action id program message)
  set(SONVALE_POLKIT_ID "${id}")
  set(SONVALE_POLKIT_PROGRAM "${program}")
  set(SONVALE_POLKIT_MESSAGE "${message}")
  set(policy "${CMAKE_BINARY_DIR}/polkit/${id}.policy")
  configure_file("${CMAKE_SOURCE_DIR}/host/polkit/action.policy.in" "${policy}" @ONLY)
  install(FILES "${policy}" DESTINATION "${SONVALE_POLKIT_ACTIONS_DIR}"
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()
