# Libraries of the system beneath the system layer; tools/install-deps installs their packages.
set(HALVANE_SYSTEM_LIBS)
