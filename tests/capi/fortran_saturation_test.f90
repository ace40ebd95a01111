! The saturation pressure from Fortran through the karventolumis module: statuses, stop
! numbers and pressures against the C++ library bit for bit for the three solutions and the
! refusals of a target, an array call, and the program's IEEE modes (rounding upward,
! halting on invalid, division by zero and overflow) kept across the calls.
program fortran_saturation_test
    use, intrinsic :: iso_c_binding, only: c_int, c_double, c_float, c_size_t, c_int64_t
    use, intrinsic :: ieee_arithmetic, only: ieee_set_rounding_mode, ieee_get_rounding_mode, &
        ieee_round_type, ieee_up, ieee_nearest, ieee_is_nan, operator(==)
    use, intrinsic :: ieee_exceptions, only: ieee_set_halting_mode, ieee_get_halting_mode, &
        ieee_invalid, ieee_divide_by_zero, ieee_overflow, ieee_usual
    use karventolumis
    implicit none

    interface
        function reference_saturation(solution, T_K, m_NaCl, salinity_permil, ions, m_CO2, &
                                      P_bar, stop_number) &
                bind(c, name="reference_saturation") result(status)
            import :: c_int, c_double, c_float
            integer(c_int), value :: solution
            real(c_double), value :: T_K, m_NaCl
            real(c_float), value :: salinity_permil
            real(c_double), intent(in) :: ions(6)
            real(c_double), value :: m_CO2
            real(c_double), intent(out) :: P_bar
            integer(c_int), intent(out) :: stop_number
            integer(c_int) :: status
        end function
    end interface

    type :: question
        character(len=24) :: name
        integer(c_int) :: solution  ! 1 NaCl, 2 seawater, 3 brine
        real(c_double) :: T_K, m_NaCl
        real(c_float) :: salinity_permil
        real(c_double) :: ions(6)
        real(c_double) :: m_CO2
        integer(c_int) :: status, stop_number  ! expected
    end type

    real(c_double), parameter :: no_ions(6) = 0.0_c_double
    type(question) :: questions(7)
    integer(c_int) :: want_status(7), want_stop(7), got_status(7), got_stop(7)
    real(c_double) :: want_P(7), got_P(7)
    integer, parameter :: nacl_questions(4) = [1, 4, 5, 6]
    real(c_double) :: array_P(4)
    integer(c_int) :: array_status(4), array_stop(4), rc
    type(ieee_round_type) :: rounding
    logical :: halting(3)
    integer :: i

    questions = [ &
        question("nacl", 1, 323.15_c_double, 1.0_c_double, 0.0_c_float, no_ions, &
                 0.5_c_double, karventolumis_ok, 0), &
        question("seawater", 2, 298.15_c_double, 0.0_c_double, 35.0_c_float, no_ions, &
                 0.3_c_double, karventolumis_ok, 0), &
        question("brine", 3, 373.15_c_double, 0.0_c_double, 0.0_c_float, &
                 [1.2_c_double, 0.02_c_double, 0.05_c_double, 0.03_c_double, 1.34_c_double, &
                  0.02_c_double], 0.4_c_double, karventolumis_ok, 0), &
        question("T_above_range", 1, 550.0_c_double, 0.0_c_double, 0.0_c_float, no_ions, &
                 0.5_c_double, karventolumis_range, 0), &
        question("target_above_the_top", 1, 323.15_c_double, 0.0_c_double, 0.0_c_float, &
                 no_ions, 10.0_c_double, karventolumis_target, 0), &
        question("target_negative", 1, 323.15_c_double, 0.0_c_double, 0.0_c_float, no_ions, &
                 -1.0_c_double, karventolumis_target, 0), &
        question("salinity_1000", 2, 300.0_c_double, 0.0_c_double, 1000.0_c_float, no_ions, &
                 0.5_c_double, karventolumis_math_stop, 6103) ]

    do i = 1, size(questions)
        want_status(i) = reference_saturation(questions(i)%solution, questions(i)%T_K, &
            questions(i)%m_NaCl, questions(i)%salinity_permil, questions(i)%ions, &
            questions(i)%m_CO2, want_P(i), want_stop(i))
    end do

    call ieee_set_rounding_mode(ieee_up)
    call ieee_set_halting_mode(ieee_usual, .true.)
    do i = 1, size(questions)
        select case (questions(i)%solution)
        case (2)
            got_status(i) = karventolumis_saturation_seawater(questions(i)%T_K, &
                questions(i)%salinity_permil, questions(i)%m_CO2, got_P(i), got_stop(i))
        case (3)
            got_status(i) = karventolumis_saturation_brine(questions(i)%T_K, &
                questions(i)%ions(1), questions(i)%ions(2), questions(i)%ions(3), &
                questions(i)%ions(4), questions(i)%ions(5), questions(i)%ions(6), &
                questions(i)%m_CO2, got_P(i), got_stop(i))
        case default
            got_status(i) = karventolumis_saturation_nacl(questions(i)%T_K, &
                questions(i)%m_NaCl, questions(i)%m_CO2, got_P(i), got_stop(i))
        end select
    end do
    rc = karventolumis_saturation_nacl_array(int(size(nacl_questions), c_size_t), &
        questions(nacl_questions)%T_K, questions(nacl_questions)%m_NaCl, &
        questions(nacl_questions)%m_CO2, array_P, array_status, array_stop)
    call ieee_get_rounding_mode(rounding)
    call ieee_get_halting_mode(ieee_invalid, halting(1))
    call ieee_get_halting_mode(ieee_divide_by_zero, halting(2))
    call ieee_get_halting_mode(ieee_overflow, halting(3))
    call ieee_set_halting_mode(ieee_usual, .false.)
    call ieee_set_rounding_mode(ieee_nearest)

    if (.not. (rounding == ieee_up)) call fail("the rounding mode was changed")
    if (.not. all(halting)) call fail("the halting modes were changed")

    do i = 1, size(questions)
        if (want_status(i) /= questions(i)%status .or. &
            want_stop(i) /= questions(i)%stop_number) then
            call fail(trim(questions(i)%name) // ": the C++ library gives another outcome")
        end if
        if (got_status(i) /= want_status(i) .or. got_stop(i) /= want_stop(i) .or. &
            transfer(got_P(i), 0_c_int64_t) /= transfer(want_P(i), 0_c_int64_t)) then
            call fail(trim(questions(i)%name) // ": differs from the C++ library")
        end if
        if (got_status(i) /= karventolumis_ok .and. .not. ieee_is_nan(got_P(i))) then
            call fail(trim(questions(i)%name) // ": refused, yet the pressure is not NaN")
        end if
    end do
    if (rc /= karventolumis_ok) call fail("the array call did not return ok")
    do i = 1, size(nacl_questions)
        if (array_status(i) /= want_status(nacl_questions(i)) .or. &
            transfer(array_P(i), 0_c_int64_t) /= transfer(want_P(nacl_questions(i)), 0_c_int64_t)) then
            call fail(trim(questions(nacl_questions(i))%name) // ": array question differs")
        end if
    end do
    if (karventolumis_status_text(karventolumis_target) /= "target") call fail("status text")

    print '(a)', "all checks passed"

contains

    subroutine fail(message)
        character(len=*), intent(in) :: message
        write (0, '(a)') "failed: " // message
        stop 1
    end subroutine

end program fortran_saturation_test
