## Runs the demo of folder FOLDER as scripts/demo does, headless, writing its
## figure to PNG_PATH, and fails unless the figure is written. First each of
## the folder's files must name nothing Octave already has: a demo that
## shadows one of Octave's functions makes Octave warn when it is added to the
## path, and breaks that function for the session.
function run_demo (folder, png_path)
  files = dir (fullfile (folder, "*.m"));
  assert (numel (files) > 0);
  for k = 1:numel (files)
    [~, name] = fileparts (files(k).name);
    assert (isempty (which (name)), "%s shadows %s", files(k).name, which (name));
  endfor
  if (exist (png_path, "file"))
    delete (png_path);
  endif
  if (! isfolder (fileparts (png_path)))
    mkdir (fileparts (png_path));
  endif
  addpath (folder);
  source (fullfile (folder, "tarvex_mollun_demo.m"));
  info = dir (png_path);
  assert (numel (info) == 1 && info.bytes > 10000, "no figure written to %s", png_path);
endfunction
