## Empties ROOT and installs the package archive ARCHIVE there (see
## pkg_sandbox), as a user would with pkg install.
function install_package (root, archive)
  confirm_recursive_rmdir (false);
  if (isfolder (root))
    rmdir (root, "s");
  endif
  mkdir (root);
  pkg_sandbox (root);
  pkg ("install", archive);
  pkg ("list");
endfunction
