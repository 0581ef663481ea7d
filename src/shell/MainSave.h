// Saving what the class sees: the whole back buffer and the radiograph alone, as a pair of PNG
// files in <documents>/Quillbrook/Kestrelix/savedimages named by the start time and a running
// number. Throws cDRR_Exception (666) when one of the folders cannot be made; a file that
// cannot be written is reported (warning box and error log) and the run goes on.
#pragma once

#include <string>

void SaveImage();

// The folder for saved images, created as needed.
std::wstring MakeSaveFolder();
