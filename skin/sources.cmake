# The skin's sources by room, relative to skin/. skin/CMakeLists.txt builds
# them all; the fuzzing project (tests/fuzz) builds the rooms that read a
# skin and paint from it, so a file added or renamed here reaches both.

# model: the skin's data types, tables and texts, the stored skin, section
# properties and picture decoding; knows nothing above it.
set(skin_model_sources
  model/sPictures.cpp model/sPictures.h
  model/sSectionProperties.cpp model/sSectionProperties.h
  model/sSkinTables.cpp model/sSkinTables.h
  model/sSkinText.cpp model/sSkinText.h
  model/sSkinTypes.h
  model/sStoredSkin.cpp model/sStoredSkin.h)
# load: option files, skin folders, loading into the tables, export; knows model.
set(skin_load_sources
  load/sSkinExport.cpp load/sSkinExport.h
  load/sSkinFolder.cpp load/sSkinFolder.h
  load/sSkinLoad.cpp load/sSkinLoad.h)
# paint: bitmaps, primitives, sections and text from the tables; knows model.
set(skin_paint_sources
  paint/sGraphUtils.cpp paint/sGraphUtils.h
  paint/sGraphUtilsPrimitives.cpp
  paint/sGraphUtilsSection.cpp
  paint/sGraphUtilsText.cpp
  paint/sPixels.h)
# link: a control's tie to the skin and the skin messages; knows paint and model.
set(skin_link_sources
  link/sCommonData.cpp link/sCommonData.h)
# frame: the skinned form frame; knows link, paint and model.
set(skin_frame_sources
  frame/sFrameDetail.h
  frame/sSkinProvider.cpp frame/sSkinProvider.h
  frame/sSkinProviderMetrics.cpp
  frame/sSkinProviderMouse.cpp
  frame/sSkinProviderPaint.cpp)
# controls: the skinned controls, their fade and accessibility; know link,
# paint and model.
set(skin_controls_sources
  controls/sAccessible.cpp controls/sAccessible.h
  controls/sButton.cpp controls/sButton.h
  controls/sCachedControl.h
  controls/sCtrlPaint.cpp controls/sCtrlPaint.h
  controls/sEdit.cpp controls/sEdit.h
  controls/sFade.cpp controls/sFade.h
  controls/sGauge.cpp controls/sGauge.h
  controls/sGroupBox.cpp controls/sGroupBox.h
  controls/sLabel.cpp controls/sLabel.h
  controls/sMemo.cpp controls/sMemo.h
  controls/sPageControl.cpp controls/sPageControl.h
  controls/sScrollBar.cpp controls/sScrollBar.h
  controls/sSkinnedControl.cpp controls/sSkinnedControl.h)
# The top: the manager (knows load, tells everyone through the link) and the
# registry of the components that a form description names.
set(skin_top_sources
  sComponents.cpp sComponents.h
  sSkinManager.cpp sSkinManager.h)
