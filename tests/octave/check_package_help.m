## For each help file in HELP_FILES: the function of its name is the plug-in
## installed under ROOT, and its help is the text of that help file (help
## finds the file only beside the plug-in).
function check_package_help (root, help_files)
  for k = 1:numel (help_files)
    [~, name] = fileparts (help_files{k});
    plugin = which (name);
    printf ("%s: %s\n", name, plugin);
    assert (strncmp (plugin, root, numel (root)),
            "%s is not the plug-in installed under %s", plugin, root);
    assert (plugin(end-3:end), ".mex");
    expected = get_help_text (help_files{k});
    assert (! isempty (expected));
    assert (get_help_text (name), expected);
  endfor
endfunction
