# Skia m103 as a raster-only static library for Windows: the core, effects, image filters, path ops,
# utilities, the SVG module with its XML reader (on expat) and the DirectWrite font manager. No GPU
# backend, no codecs beyond what the DirectWrite scaler refers to, and no HarfBuzz (SVG text falls
# back to the primitive shaper; our icons hold no text).
set(PELMOT_SKIA_DEFINES SK_SUPPORT_GPU=0 SK_ENABLE_SVG SK_XML SK_R32_SHIFT=16 NOMINMAX)

function(pelmot_add_skia root)
  set(sources)
  foreach(gni core utils effects effects_imagefilters)
    file(READ "${root}/gn/${gni}.gni" text)
    string(REGEX MATCHALL "\"\\$_src/[^\"]+\\.cpp\"" listed "${text}")
    foreach(entry IN LISTS listed)
      string(REGEX REPLACE "^\"\\$_src/(.*)\"$" "${root}/src/\\1" path "${entry}")
      list(APPEND sources "${path}")
    endforeach()
  endforeach()
  # Apple and OpenGL code, the run-time shader language, and support code for pieces we leave out.
  list(FILTER sources EXCLUDE REGEX "/utils/mac/|SkWGL_win|SkRuntimeEffect\\.cpp$|SkThreadUtils_pthread|SkShaperJSONWriter")

  file(GLOB svg_sources "${root}/modules/svg/src/*.cpp")
  file(GLOB pathops_sources "${root}/src/pathops/*.cpp")
  file(GLOB sfnt_sources "${root}/src/sfnt/*.cpp")
  file(GLOB xml_sources "${root}/src/xml/*.cpp")
  set(codec_sources)
  foreach(name Codec BmpBaseCodec BmpCodec BmpMaskCodec BmpRLECodec BmpStandardCodec WbmpCodec Masks
               MaskSwizzler Swizzler Sampler SampledCodec ColorTable EncodedInfo StreamBuffer
               ParseEncodedOrigin CodecImageGenerator)
    list(APPEND codec_sources "${root}/src/codec/Sk${name}.cpp")
  endforeach()
  set(port_sources)
  foreach(name FontMgr_win_dw FontMgr_win_dw_factory ScalerContext_win_dw TypefaceCache Typeface_win_dw
               OSFile_stdio OSFile_win OSLibrary_win Debug_win Memory_malloc DiscardableMemory_none
               ImageGenerator_none GlobalInitialization_default)
    if(EXISTS "${root}/src/ports/Sk${name}.cpp")
      list(APPEND port_sources "${root}/src/ports/Sk${name}.cpp")
    endif()
  endforeach()
  set(opts_sources)
  foreach(level ssse3 sse41 sse42 avx hsw skx)
    list(APPEND opts_sources "${root}/src/opts/SkOpts_${level}.cpp")
  endforeach()
  set_source_files_properties("${root}/src/opts/SkOpts_ssse3.cpp" PROPERTIES COMPILE_OPTIONS "-mssse3")
  set_source_files_properties("${root}/src/opts/SkOpts_sse41.cpp" PROPERTIES COMPILE_OPTIONS "-msse4.1")
  set_source_files_properties("${root}/src/opts/SkOpts_sse42.cpp" PROPERTIES COMPILE_OPTIONS "-msse4.2")
  set_source_files_properties("${root}/src/opts/SkOpts_avx.cpp" PROPERTIES COMPILE_OPTIONS "-mavx")
  set_source_files_properties("${root}/src/opts/SkOpts_hsw.cpp"
                              PROPERTIES COMPILE_OPTIONS "-mavx2;-mfma;-mbmi;-mbmi2;-mf16c;-mlzcnt")
  set_source_files_properties("${root}/src/opts/SkOpts_skx.cpp" PROPERTIES COMPILE_OPTIONS "-march=skylake-avx512")

  add_library(skia STATIC
    ${sources} ${svg_sources} ${pathops_sources} ${sfnt_sources} ${xml_sources} ${codec_sources}
    ${port_sources} ${opts_sources}
    "${root}/modules/skshaper/src/SkShaper.cpp" "${root}/modules/skshaper/src/SkShaper_primitive.cpp"
    "${root}/third_party/skcms/skcms.cc" "${root}/src/images/SkImageEncoder.cpp"
    "${root}/src/fonts/SkFontMgr_indirect.cpp" "${root}/src/fonts/SkRemotableFontMgr.cpp")
  set_target_properties(skia PROPERTIES CXX_STANDARD 17 CXX_EXTENSIONS OFF)
  target_include_directories(skia PUBLIC "$<BUILD_INTERFACE:${root}>" "$<INSTALL_INTERFACE:${root}>")
  target_include_directories(skia PRIVATE "${root}/include/third_party/skcms")
  target_compile_definitions(skia PUBLIC ${PELMOT_SKIA_DEFINES})
  # Clang's <cpuid.h> clashes with MinGW's <intrin.h>; only the CPU probe needs it.
  target_compile_options(skia PRIVATE -D__CPUID_H -w)
  set_source_files_properties("${root}/src/core/SkCpu.cpp" PROPERTIES COMPILE_OPTIONS "-U__CPUID_H")
  # MinGW's DirectWrite header names this overload with a trailing underscore.
  set_source_files_properties("${root}/src/ports/SkScalerContext_win_dw.cpp"
                              PROPERTIES COMPILE_DEFINITIONS "GetGlyphImageFormats_=GetGlyphImageFormats")
  target_link_libraries(skia PUBLIC expat dwrite ole32 oleaut32 user32 gdi32 usp10 uuid)
endfunction()
