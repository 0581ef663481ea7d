// cDRR_Engine: the renderer of the simulated radiograph. One record holds the borrowed device,
// the effect loaded from "ray_04.fxo", the four off-screen render targets, the six sub-objects
// (volume data set, film curve, ray-step table, volume box, collimator fan, film quad), the
// source and detector geometry and the settings of the next render. The shell owns exactly one,
// pushes its settings into it (setters, or the public settings fields directly) and calls render.
//   cDRR_Engine.cpp        construction, destroy, volume loading, geometry, targets, effect
//   cDRR_EngineRender.cpp  the four render stages
// Failures are thrown as cDRR_Exception; nothing is retried.
#pragma once

#include "gpu/Direct3D.h"

#include <string>

class cDRR_VDS;
class cDRR_HDCurve;
class cDRR_LUT_ILS;
class cDRR_VolumeBox;
class cDRR_Collimator;
class cDRR_FilmQuad;

class cDRR_Engine {
public:
    // Builds the sub-objects, loads the effect and creates the render targets at the side that
    // the resolution code gives (9: 512, 10: 1024, otherwise 256). If any step throws, what was
    // built is released and the exception leaves unchanged. The device is borrowed.
    cDRR_Engine(IDirect3DDevice9* device, int resolutionCode);
    cDRR_Engine(const cDRR_Engine&) = delete;
    cDRR_Engine& operator=(const cDRR_Engine&) = delete;

    // Releases every owned object that exists; safe on a partly built engine and any number of
    // times. Deleting the record does not release anything by itself.
    void destroy();

    // Loads stem + ".dat" / ".dds", rebuilds the box without patient offset, resets the volume
    // orientation and rebuilds the ray-step table. A failed load leaves the geometry as it was.
    void loadVolume(std::wstring stem);

    void setVolumeRotation(float yaw, float pitch, float roll);    // degrees
    void setDetectorRotation(int yaw, int pitch, int roll);        // whole degrees
    void setGeometry(int fov, int sid, int oid);                   // user units
    void updateProjection();
    void updateView();

    // Releases the four targets and creates them anew at m_resolutionCode's side.
    void createRenderTargets();
    void releaseRenderTargets();

    // Runs the four stages and returns the film texture (borrowed). When the technique cannot be
    // selected nothing is drawn and the previous film texture comes back.
    IDirect3DTexture9* render();

    // The side in pixels for a resolution code.
    static int targetSideForCode(int resolutionCode);
    // "ray_04.fxo" in the folder of an executable path: the path up to and including its last
    // separator; a path without one leaves the bare name, found in the working folder.
    static std::wstring effectPathBeside(const wchar_t* executablePath);

    IDirect3DDevice9* m_pDevice;
    ID3DXEffect* m_pEffect;
    D3DXHANDLE m_hTechnique;

    D3DXQUATERNION m_volumeOrientation;
    D3DXQUATERNION m_detectorOrientation;
    D3DXVECTOR3 m_detectorScale;
    int m_collimatorShape;
    D3DXVECTOR3 m_collimatorTranslation;
    D3DXVECTOR3 m_collimatorScale;

    ID3DXRenderToSurface* m_pRenderToSurface;
    IDirect3DTexture9* m_pDynamicTexture;
    IDirect3DSurface9* m_pTextureSurface;
    ID3DXRenderToSurface* m_pRenderToSurface2;
    IDirect3DTexture9* m_pDynamicTexture2;
    IDirect3DSurface9* m_pTextureSurface2;
    ID3DXRenderToSurface* m_pRenderToSurface3;
    IDirect3DTexture9* m_pDynamicTexture3;
    IDirect3DSurface9* m_pTextureSurface3;
    ID3DXRenderToSurface* m_pRenderToSurface4;
    IDirect3DTexture9* m_pDynamicTexture4;
    IDirect3DSurface9* m_pTextureSurface4;
    IDirect3DTexture9* m_pOutputTexture;

    cDRR_VolumeBox* m_pVolumeBox;
    cDRR_Collimator* m_pCollimator;
    cDRR_VDS* m_pVDS;
    cDRR_HDCurve* m_pHDCurve;
    cDRR_LUT_ILS* m_pILS;

    D3DXVECTOR3 m_eye;
    D3DXVECTOR3 m_lookAt;
    D3DXVECTOR3 m_up;
    D3DXMATRIX m_matProjection;
    D3DXMATRIX m_matView;
    D3DXMATRIX m_matVolume;
    D3DXMATRIX m_matVolumeWVP;
    D3DXMATRIX m_matCollimator;
    D3DXMATRIX m_matCollimatorWVP;
    D3DXMATRIX m_matOrtho;
    D3DXMATRIX m_matDetector;
    cDRR_FilmQuad* m_pFilmQuad;

    float m_intensity;
    int m_passes;
    int m_resolutionCode;
    int m_fov;
    int m_sid;
    int m_oid;
    bool m_earlyRayTermination;
    bool m_applyFilmCurve;
    D3DXVECTOR4 m_boxSize;
    int m_accumulationMode;
    int m_targetWidth;
    int m_targetHeight;
    float m_rayStart;
    float m_rayDelta;
    float m_renderIntensity;
    float m_windowSize;

private:
    void init();
    void createEffect();
    void createEntryTarget();
    void createDirectionTarget();
    void createAccumulationTarget();
    void createFilmTarget();

    void renderEntryPoints();
    void renderDirections();
    void renderRayMarch();
    void renderFilm();
    void setDetectorCorners();
    void marchPasses(UINT marchPass, int samples);
    D3DXVECTOR4 sourceInVolume() const;
    void emptyTextureStages();
};
