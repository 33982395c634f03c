## Points Octave's package manager at the folder ROOT alone: packages are
## installed under ROOT and listed in ROOT's own lists, so the user's own
## packages are neither seen nor touched. The architecture's files get a
## prefix of their own, as in a system-wide install, so that only files which
## pkg really puts beside the plug-ins are found there.
function pkg_sandbox (root)
  pkg ("prefix", fullfile (root, "share"), fullfile (root, "arch"));
  pkg ("local_list", fullfile (root, "local_list"));
  pkg ("global_list", fullfile (root, "global_list"));
endfunction
