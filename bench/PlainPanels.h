#pragma once
// The strip as plain fills where the form's panels lie: the same size and so
// the same work for the renderer as the image a host paints, without the
// borders and captions, which only the host can draw. The bare loops draw it;
// their image check gives them the form's own strip instead.
#include "core/PanelColor.h"
#include "frame/ClientLayout.h"
#include "frame/Renderer.h"

// windowColour: what shows behind the two colour panels' row, the window
// colour as the host takes it.
PanelImage PlainPanels(const ClientLayout& layout, const FrameColors& colors,
                       PanelColor windowColour);
