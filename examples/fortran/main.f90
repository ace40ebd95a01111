! CO2 solubility from Fortran through libkarventolumis: one point of each solution, a refusal
! and a math stop, then an isotherm at once. Stops with status 1 if the library does not
! behave so.
program co2_points
    use, intrinsic :: iso_c_binding, only: c_int, c_double, c_float, c_size_t
    use karventolumis
    implicit none

    real(c_double) :: m_CO2
    integer(c_int) :: status, stop_number
    logical :: failed = .false.
    real(c_double), parameter :: P_bar(5) = [0.1_c_double, 10.0_c_double, 100.0_c_double, &
                                             1000.0_c_double, 3000.0_c_double]
    real(c_double) :: T_K(5), m_NaCl(5), m(5)
    integer(c_int) :: statuses(5), stops(5)
    integer :: i

    print '(2a)', "karventolumis ", karventolumis_version()

    ! 323.15 K, 100 bar, 1 mol NaCl per kg of water
    status = karventolumis_co2_nacl(323.15_c_double, 100.0_c_double, 1.0_c_double, m_CO2, &
                                    stop_number)
    print '(3a, f7.4, a)', "NaCl 1 mol/kg      ", karventolumis_status_text(status), &
        " mCO2 = ", m_CO2, " mol/kg"
    failed = failed .or. status /= karventolumis_ok

    ! 298.15 K, 50 bar, seawater of salinity 35 permil
    status = karventolumis_co2_seawater(298.15_c_double, 50.0_c_double, 35.0_c_float, m_CO2, &
                                        stop_number)
    print '(3a, f7.4, a)', "seawater 35 permil ", karventolumis_status_text(status), &
        " mCO2 = ", m_CO2, " mol/kg"
    failed = failed .or. status /= karventolumis_ok

    ! 373.15 K, 200 bar; Na+, K+, Mg2+, Ca2+, Cl-, SO4(2-) in mol/kg
    status = karventolumis_co2_brine(373.15_c_double, 200.0_c_double, 1.2_c_double, &
        0.02_c_double, 0.05_c_double, 0.03_c_double, 1.34_c_double, 0.02_c_double, m_CO2, &
        stop_number)
    print '(3a, f7.4, a)', "brine              ", karventolumis_status_text(status), &
        " mCO2 = ", m_CO2, " mol/kg"
    failed = failed .or. status /= karventolumis_ok

    ! 280 K and 100 bar lie in the stability field of CO2 hydrate.
    status = karventolumis_co2_nacl(280.0_c_double, 100.0_c_double, 0.0_c_double, m_CO2, &
                                    stop_number)
    print '(2a)', "280 K, 100 bar     ", karventolumis_status_text(status)
    failed = failed .or. status /= karventolumis_hydrate

    ! A salinity of exactly 1000 permil leaves no water: the console stops with M6103.
    status = karventolumis_co2_seawater(300.0_c_double, 100.0_c_double, 1000.0_c_float, &
                                        m_CO2, stop_number)
    print '(3a, i0)', "salinity 1000      ", karventolumis_status_text(status), " M", stop_number
    failed = failed .or. status /= karventolumis_math_stop .or. stop_number /= 6103

    ! An isotherm of pure water at 350 K.
    T_K = 350.0_c_double
    m_NaCl = 0.0_c_double
    if (karventolumis_co2_nacl_array(size(P_bar, kind=c_size_t), T_K, P_bar, m_NaCl, m, &
                                     statuses, stops) /= karventolumis_ok) stop 1
    do i = 1, size(P_bar)
        if (statuses(i) == karventolumis_ok) then
            print '(a, f7.1, a, f7.4, a)', "350 K ", P_bar(i), " bar   mCO2 = ", m(i), " mol/kg"
        else
            print '(a, f7.1, 2a)', "350 K ", P_bar(i), " bar   ", karventolumis_status_text(statuses(i))
        end if
    end do
    failed = failed .or. statuses(1) /= karventolumis_vapour .or. &
             statuses(3) /= karventolumis_ok .or. statuses(5) /= karventolumis_range

    if (failed) stop 1
end program co2_points
